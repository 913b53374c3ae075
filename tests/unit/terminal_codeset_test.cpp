// The glyphs' bytes in the terminal's codeset, and typed bytes back to codes through the decoder.
#include <gtest/gtest.h>

#include <string>

#include "dosdiensten/host/terminal/key_decoder.h"
#include "dosdiensten/host/terminal/terminal_codeset.h"

namespace {

std::string Bytes(const host::TerminalCodeset& codeset, uint8_t code) {
    const host::GlyphBytes& glyph = codeset.Glyph(code);
    return std::string(glyph.bytes, glyph.length);
}

struct GlyphCase {
    const char* codeset;
    uint8_t code;
    const char* bytes;
};

// Ä 8Eh, é 82h, ─ C4h, ░ B0h, ƒ 9Fh, ☺ 01h, § 15h, ⌂ 7Fh, no-break space FFh, 00h.
const GlyphCase glyphCases[] = {
    {"UTF-8", 0x8E, "\xC3\x84"},
    {"UTF-8", 0xC4, "\xE2\x94\x80"},
    {"UTF-8", 0x01, "\xE2\x98\xBA"},
    {"UTF-8", 0x00, " "},
    {"UTF-8", 'A', "A"},
    {"ISO-8859-1", 0x8E, "\xC4"},
    {"ISO-8859-1", 0x82, "\xE9"},
    {"ISO-8859-1", 0x15, "\xA7"},
    {"ISO-8859-1", 0xFF, "\xA0"},
    {"ISO-8859-1", 0xC4, "-"},
    {"ISO-8859-1", 0xB0, "#"},
    {"ISO-8859-1", 0x01, "o"},
    {"ISO-8859-1", 0x7F, "^"},
    {"ISO-8859-1", 0x00, " "},
    {"ANSI_X3.4-1968", 0x8E, "A"},
    {"ANSI_X3.4-1968", 0x82, "e"},
    {"ANSI_X3.4-1968", 0xCD, "="},
    {"ANSI_X3.4-1968", 0xBA, "|"},
    {"ANSI_X3.4-1968", 0xC9, "+"},
    {"ANSI_X3.4-1968", '~', "~"},
    // Windows-1252 has ƒ at 83h, a C1 control to an 8-bit terminal: the stand-in instead.
    {"CP1252", 0x9F, "f"},
    {"CP1252", 0x8E, "\xC4"},
};

TEST(TerminalCodeset, EachGlyphInTheCodesetOrAsItsStandIn) {
    for (const GlyphCase& c : glyphCases) {
        const host::TerminalCodeset codeset = host::TerminalCodeset::Named(c.codeset);
        EXPECT_EQ(Bytes(codeset, c.code), c.bytes) << c.codeset << " code " << std::hex << int(c.code);
    }
}

TEST(TerminalCodeset, NoEightBitCodesetGetsAByteFrom80hTo9Fh) {
    for (const char* name : {"ISO-8859-1", "ISO-8859-15", "CP1252", "KOI8-R", "ANSI_X3.4-1968"}) {
        const host::TerminalCodeset codeset = host::TerminalCodeset::Named(name);
        EXPECT_FALSE(codeset.Utf8());
        for (int code = 0; code < 256; ++code) {
            const host::GlyphBytes& glyph = codeset.Glyph(static_cast<uint8_t>(code));
            ASSERT_EQ(glyph.length, 1) << name << " code " << code;
            const auto byte = static_cast<uint8_t>(glyph.bytes[0]);
            EXPECT_TRUE((byte >= 0x20 && byte < 0x7F) || byte >= 0xA0) << name << " code " << code;
        }
    }
}

std::vector<int> Typed(const host::TerminalCodeset& codeset, const std::string& bytes) {
    host::KeyDecoder decoder;
    if (!codeset.Utf8())
        decoder.UseEightBitCodes(codeset.TypedCodes());
    for (char byte : bytes)
        decoder.Feed(static_cast<uint8_t>(byte));
    std::vector<int> codes;
    pc::KeyStroke key;
    while (decoder.TakeKey(key))
        codes.push_back(key.code);
    return codes;
}

TEST(TerminalCodeset, TypedBytesComeBackAsTheirCodesFrom80hOnly) {
    const host::TerminalCodeset latin1 = host::TerminalCodeset::Named("ISO-8859-1");
    // Ä, é, a no-break space; § is the symbol of 15h and ¤ is no glyph: neither is typed text.
    EXPECT_EQ(Typed(latin1, "a\xC4\xE9\xA0\xA7\xA4z"), (std::vector<int>{'a', 0x8E, 0x82, 0xFF, 'z'}));
    EXPECT_EQ(Typed(latin1, "\x85\x9B"), std::vector<int>{}) << "C1 bytes are no text";
    const host::TerminalCodeset ascii = host::TerminalCodeset::Named("ANSI_X3.4-1968");
    EXPECT_EQ(Typed(ascii, "a\xC4z"), (std::vector<int>{'a', 'z'}));
    const host::TerminalCodeset utf8 = host::TerminalCodeset::Named("UTF-8");
    EXPECT_TRUE(utf8.Utf8());
    EXPECT_EQ(Typed(utf8, "\xC3\x84"), (std::vector<int>{0x8E}));
}

} // namespace
