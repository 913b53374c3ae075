#pragma once

// Code page 437 and Unicode: the glyph of each code as the PC screen shows it (control codes as
// their symbols, 00h as a blank), and the way back for text typed or named in UTF-8.

#include <stddef.h>
#include <stdint.h>

namespace codepage {

char16_t Cp437Glyph(uint8_t code);
// A printable ASCII character (20h-7Eh) that stands for the glyph where a terminal's character set
// lacks it: the letter without its accent, box drawing as - | + =, shades and blocks as #.
char Cp437StandIn(uint8_t code);
// The code from 80h up whose glyph this is, or -1: the way back never yields a control code.
int Cp437FromUnicode(uint32_t codePoint);
// As above, and printable ASCII (20h-7Eh) as itself.
int Cp437FromUnicodeAny(uint32_t codePoint);
// The UTF-8 bytes of a code point below 10000h; returns their number.
size_t EncodeUtf8(uint32_t codePoint, char (&out)[4]);

} // namespace codepage
