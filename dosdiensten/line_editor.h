#pragma once

// The editing of one typed line: keys in, echo out, the line kept at the start of a buffer. The
// characters beyond the line's end stay in the buffer, so that erased ones and those of the line
// before can be brought back, up to the recall limit. As every pure unit of the services, it is
// given the platform as an object of the caller's type, here Screen:
//   void Echo(uint8_t character);  // a typed character, or back space (08h), CR or LF, at the cursor
// pc.h behind a thin adapter (console_line_read.cpp), or a recording in a test.

#include <stdint.h>

#include "dosdiensten/pc.h"

template <class Screen> struct LineEditor {
    static constexpr uint8_t maximumLength = 126; // CR and LF still fit in 128

    uint8_t* buffer; // 128 bytes
    Screen& screen;
    uint8_t length;
    uint8_t recallLimit;

    // Starts a line; recallFrom is where the previous line's consumption ended (0 for the first).
    void Begin(uint8_t recallFrom) {
        length = 0;
        recallLimit = recallFrom;
    }

    // One key (code 0 for an extended key); true once Enter has ended the line, which then holds
    // CR and LF after its length characters.
    bool Key(uint8_t code) {
        if (code >= pc::kFirstPrintable) {
            if (length < maximumLength) {
                buffer[length++] = code;
                if (length > recallLimit)
                    recallLimit = length;
                screen.Echo(code);
            }
            return false;
        }
        switch (code) {
        case kBackSpace:
        case kCtrlS:
            if (length > 0)
                EraseLast();
            break;
        case kEscape:
        case kCtrlA:
            while (length > 0)
                EraseLast();
            break;
        case kCtrlD:
            RecallOne();
            break;
        case kCtrlF:
            while (RecallOne()) {
            }
            break;
        case kEnter:
            screen.Echo(kEnter);
            screen.Echo(kLineFeed);
            buffer[length] = kEnter;
            buffer[length + 1] = kLineFeed;
            return true;
        default: // Ctrl-Z, the other control codes and the extended keys
            break;
        }
        return false;
    }

  private:
    static constexpr uint8_t kBackSpace = pc::kBackSpace, kEscape = pc::kEscape, kEnter = pc::kCarriageReturn,
                             kLineFeed = pc::kLineFeed;
    static constexpr uint8_t kCtrlA = 0x01, kCtrlD = 0x04, kCtrlF = 0x06, kCtrlS = 0x13; // the keys of recall

    void EraseLast() {
        --length;
        screen.Echo(kBackSpace);
        screen.Echo(' ');
        screen.Echo(kBackSpace);
    }

    bool RecallOne() {
        if (length >= recallLimit || length >= maximumLength || buffer[length] < pc::kFirstPrintable)
            return false;
        screen.Echo(buffer[length++]);
        return true;
    }
};
