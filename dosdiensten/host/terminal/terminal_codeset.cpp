#include "dosdiensten/host/terminal/terminal_codeset.h"

#include <iconv.h>
#include <string.h>

#include "dosdiensten/codepage/cp437.h"
#include "dosdiensten/pc.h"

namespace host {

namespace {

bool IsUtf8(const char* codeset) {
    return strcasecmp(codeset, "UTF-8") == 0 || strcasecmp(codeset, "UTF8") == 0;
}

// The codesets that hold nothing beyond ASCII, which need no conversion to be known.
bool IsAscii(const char* codeset) {
    return strcmp(codeset, "ANSI_X3.4-1968") == 0 || strcasecmp(codeset, "ASCII") == 0 ||
           strcasecmp(codeset, "US-ASCII") == 0;
}

} // namespace

TerminalCodeset::TerminalCodeset() {
    for (int code = 0; code < 256; ++code) {
        char bytes[4];
        const size_t length = codepage::EncodeUtf8(codepage::Cp437Glyph(static_cast<uint8_t>(code)), bytes);
        // Every code page 437 glyph takes at most three bytes in UTF-8; only the first `length` of
        // them count.
        memcpy(glyphs_[code].bytes, bytes, sizeof glyphs_[code].bytes);
        glyphs_[code].length = static_cast<uint8_t>(length);
    }
}

void TerminalCodeset::UseStandIns() {
    utf8_ = false;
    for (int code = 0; code < 256; ++code)
        glyphs_[code] = GlyphBytes{{codepage::Cp437StandIn(static_cast<uint8_t>(code)), 0, 0}, 1};
    memset(typed_, 0, sizeof typed_);
}

TerminalCodeset TerminalCodeset::Named(const char* codeset) {
    TerminalCodeset made;
    if (codeset == nullptr || IsUtf8(codeset))
        return made;
    made.UseStandIns();
    if (IsAscii(codeset))
        return made;
    iconv_t converter = iconv_open(codeset, "UTF-8");
    if (converter == reinterpret_cast<iconv_t>(-1))
        return made;
    for (int code = 1; code < 256; ++code) {
        if (code >= pc::kFirstPrintable && code < pc::kDelete)
            continue;
        char in[4];
        size_t inLeft = codepage::EncodeUtf8(codepage::Cp437Glyph(static_cast<uint8_t>(code)), in);
        char out[8];
        size_t outLeft = sizeof out;
        char* inNext = in;
        char* outNext = out;
        // Back to the initial shift state, so that a failed conversion leaves nothing behind for
        // the next code.
        iconv(converter, nullptr, nullptr, nullptr, nullptr);
        const bool converted =
            iconv(converter, &inNext, &inLeft, &outNext, &outLeft) != static_cast<size_t>(-1);
        // One byte of the codeset's upper half outside the C1 range: anything longer may be a shift
        // sequence or a character two cells wide.
        const uint8_t byte = static_cast<uint8_t>(out[0]);
        if (converted && inLeft == 0 && sizeof out - outLeft == 1 && byte >= 0xA0) {
            made.glyphs_[code] = GlyphBytes{{out[0], 0, 0}, 1};
            // In ISO-8859-1 code 81h (ü) becomes FCh, so typed_[7Ch] is 81h. Where two codes give
            // one byte, the lower keeps it.
            if (code >= 0x80 && made.typed_[byte - 0x80] == 0)
                made.typed_[byte - 0x80] = static_cast<uint8_t>(code);
        }
    }
    iconv_close(converter);
    return made;
}

} // namespace host
