#pragma once

// Bytes for the terminal, gathered in one fixed buffer and written to its descriptor with write()
// when the buffer is full and when flushed. No heap: the stop from a signal handler writes through it.

#include <stddef.h>

namespace host {

class TerminalOutput {
  public:
    static constexpr size_t kCapacity = 4096;

    explicit TerminalOutput(int fd) : fd_(fd) {}
    TerminalOutput(const TerminalOutput&) = delete;
    TerminalOutput& operator=(const TerminalOutput&) = delete;

    void Put(char byte) {
        if (held_ == kCapacity)
            Flush();
        bytes_[held_++] = byte;
    }
    void Put(const char* bytes, size_t count);
    void PutText(const char* text); // up to its zero
    void PutNumber(unsigned value); // in decimal
    // What is held, written out: a short write is continued, an interrupted one tried again; what a
    // failing descriptor does not take is dropped.
    void Flush();
    void Discard() { held_ = 0; }
    size_t Held() const { return held_; }

  private:
    int fd_;
    size_t held_ = 0;
    char bytes_[kCapacity];
};

} // namespace host
