#pragma once

// Bytes for the terminal, gathered in one fixed buffer and written to its descriptor with write()
// when the buffer is full and when flushed. No heap: the stop from a signal handler writes through it.
//
// The descriptor does not block (O_NONBLOCK). A terminal that takes no more is waited for: for ever
// while the run goes on, as any program waits for its terminal, but for a bounded time in all once
// the run is ending on a request from outside or from a signal handler. When that time is up, the
// screen is given up: nothing more is written to it.

#include <stddef.h>

#include <atomic>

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
    // What is held, written out: a short write is continued, an interrupted one tried again, a full
    // terminal waited for; what a failing descriptor does not take is dropped.
    void Flush();
    void Discard() { held_ = 0; }
    size_t Held() const { return held_; }
    bool GivenUp() const { return givenUp_.load(std::memory_order_relaxed); }

  private:
    // Until the terminal takes more; false when the screen is given up.
    bool WaitForRoom();

    int fd_;
    size_t held_ = 0;
    std::atomic<bool> givenUp_{false};
    char bytes_[kCapacity];
};

// The run is ending on a request from outside or in a signal handler: from now on, the waits for a
// full terminal are bounded. Safe within a signal handler.
void BoundTerminalWaits();
// Whether they are: the terminal's modes are then put back without waiting for its output to drain.
bool TerminalWaitsBounded();

} // namespace host
