#pragma once

// The editing of one typed line: keys in, echo out, the line kept at the start of a buffer. The
// characters beyond the line's end stay in the buffer, so that erased ones and those of the line
// before can be brought back, up to the recall limit.

#include <stdint.h>

using EchoFunction = void (*)(uint8_t character);

struct LineEditor {
    static constexpr uint8_t maximumLength = 126; // CR and LF still fit in 128

    uint8_t* buffer; // 128 bytes
    EchoFunction echo;
    uint8_t length;
    uint8_t recallLimit;

    // Starts a line; recallFrom is where the previous line's consumption ended (0 for the first).
    void Begin(uint8_t recallFrom);
    // One key (code 0 for an extended key); true once Enter has ended the line, which then holds
    // CR and LF after its length characters.
    bool Key(uint8_t code);

  private:
    void EraseLast();
    bool RecallOne();
};
