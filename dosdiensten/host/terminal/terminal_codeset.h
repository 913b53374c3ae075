#pragma once

// The bytes the terminal gets for each code page 437 glyph, in the character set of the locale's
// codeset, and the way back for the bytes of typed text. UTF-8 carries every glyph. An 8-bit
// codeset carries a glyph where it has that character as one byte outside 80h-9Fh (those bytes are
// C1 controls to an 8-bit terminal); every other glyph goes as its ASCII stand-in (cp437.h).

#include <stdint.h>

namespace host {

struct GlyphBytes {
    char bytes[3];
    uint8_t length;
};

class TerminalCodeset {
  public:
    TerminalCodeset(); // UTF-8
    // The codeset by its name (nl_langinfo(CODESET) after setlocale(LC_CTYPE, "")).
    static TerminalCodeset Named(const char* codeset);

    bool Utf8() const { return utf8_; }
    const GlyphBytes& Glyph(uint8_t code) const { return glyphs_[code]; }
    // For an 8-bit codeset: the code from 80h up typed as this byte from 80h up, or 0 for none. The
    // way back never yields a control code, nor a code whose glyph went as a stand-in.
    uint8_t TypedCode(uint8_t byte) const { return byte >= 0x80 ? typed_[byte - 0x80] : 0; }
    const uint8_t* TypedCodes() const { return typed_; }

  private:
    void UseStandIns();

    bool utf8_ = true;
    GlyphBytes glyphs_[256];
    uint8_t typed_[128] = {};
};

} // namespace host
