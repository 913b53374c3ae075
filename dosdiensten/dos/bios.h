#pragma once

// The BIOS services the PC side of the console calls, named once: the functions of int 10h (video)
// and int 16h (keyboard) by AH, the modes and the data area's bytes they look at.

#include <stdint.h>

namespace bios {

// int 10h
constexpr uint8_t kSetMode = 0x00;
constexpr uint8_t kSetCursor = 0x02;
constexpr uint8_t kReadCursor = 0x03;
constexpr uint8_t kScrollUp = 0x06;         // AL lines, 0 the whole window
constexpr uint8_t kReadCell = 0x08;         // the character and attribute at the cursor
constexpr uint8_t kWriteCell = 0x09;        // a character with its attribute, CX times
constexpr uint8_t kTeletype = 0x0E;         // a character as the BIOS writes text, control codes acted on
constexpr uint8_t kVideoState = 0x0F;       // AL the mode, AH the columns
constexpr uint8_t kAlternateSelect = 0x12;  // with BL = kAdapterInformation: an EGA or later answers
constexpr uint8_t kAdapterInformation = 0x10;

constexpr uint8_t kColourTextMode = 0x03;   // 80 x 25 in colour
constexpr uint8_t kMonochromeMode = 0x07;
constexpr uint8_t kModeMask = 0x7F;         // AL's top bit: the screen was not cleared
constexpr uint16_t kColourDisplay = 0xB800; // the display memory's segments
constexpr uint16_t kMonochromeDisplay = 0xB000;
constexpr uint16_t kDataAreaSegment = 0x40;
constexpr uint16_t kLastRowByte = 0x84;     // rows less one, kept by an EGA or later

// int 16h
constexpr uint8_t kReadKey = 0x00;          // waits; AX the key word
constexpr uint8_t kKeyStatus = 0x01;        // ZF set when no key waits

// AX for a function and its AL.
constexpr uint16_t Ax(uint8_t function, uint8_t al = 0) {
    return static_cast<uint16_t>(function << 8 | al);
}

} // namespace bios
