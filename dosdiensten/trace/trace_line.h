#pragma once

// A line of the trace put together in a fixed buffer (portable: every platform that traces writes
// its lines with it): text, numbers in decimal and in hexadecimal as
// DOS books write them (3Ch, 0002h), DOS text in code page 437, and columns. No allocation and no
// stdio, so that the stop from a signal handler can build its lines. What does not fit is cut.

#include <stddef.h>
#include <stdint.h>

namespace dostrace {

class TraceLine {
  public:
    static constexpr size_t kCapacity = 2 * 4096 + 512; // two host paths and the rest of a line

    TraceLine& Text(const char* text);
    TraceLine& Text(const char* text, size_t length);
    TraceLine& Character(char character);
    TraceLine& Decimal(int64_t value);
    // digits hexadecimal digits (more when the value needs them) and "h": Hex(0x3C, 2) is "3Ch".
    TraceLine& Hex(uint32_t value, int digits);
    // DOS text (code page 437): a code from 80h as its glyph in UTF-8, a control code as \xNN.
    TraceLine& Dos(const uint8_t* text, size_t length);
    TraceLine& Dos(const char* text);
    // A host name or path (UTF-8): a byte that is no part of a printable character, a backslash
    // and a double quote as \xNN, so that no name can end a line or a quoted text, or reach a
    // terminal that shows the trace as a control.
    TraceLine& HostText(const char* text);
    TraceLine& HostText(const char* text, size_t length);
    TraceLine& Octal(uint32_t value);
    // The same in double quotes.
    TraceLine& Quoted(const uint8_t* text, size_t length);
    TraceLine& Quoted(const char* text);
    TraceLine& Append(const TraceLine& other);
    // Blanks up to the column (counted in characters from 0), or one blank when the line is past it.
    TraceLine& Column(size_t column);

    void Clear() { length_ = characters_ = 0; }
    bool Empty() const { return length_ == 0; }
    const char* Data() const { return buffer_; }
    size_t Size() const { return length_; }
    size_t Characters() const { return characters_; } // UTF-8 sequences counted once

  private:
    void Put(char byte);

    // Zeroed, so that a line kept for the whole run is constant-initialized: it costs no page until
    // it is written.
    char buffer_[kCapacity] = {};
    size_t length_ = 0;
    size_t characters_ = 0;
};

} // namespace dostrace
