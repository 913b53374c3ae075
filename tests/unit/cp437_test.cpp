/*
 * Checks the code page's two directions, which are not mirror images: codes below 80h show as
 * symbols, but those symbols do not lead back to them.
 */
#include <gtest/gtest.h>

#include "dosdiensten/codepage/cp437.h"

namespace {

TEST(Cp437, ControlCodesShowAsSymbolsAndZeroAsBlank) {
    EXPECT_EQ(codepage::Cp437Glyph(0x00), u' ');
    EXPECT_EQ(codepage::Cp437Glyph(0x01), u'\u263A');
    EXPECT_EQ(codepage::Cp437Glyph(0x09), u'\u25CB');
    EXPECT_EQ(codepage::Cp437Glyph(0x7F), u'\u2302');
    EXPECT_EQ(codepage::Cp437Glyph('A'), u'A');
    EXPECT_EQ(codepage::Cp437Glyph(0x82), u'\u00E9');
}

TEST(Cp437, TheWayBackYieldsOnlyCodesFrom80h) {
    EXPECT_EQ(codepage::Cp437FromUnicode(0x00E9), 0x82);
    EXPECT_EQ(codepage::Cp437FromUnicode(0x00A0), 0xFF);
    EXPECT_EQ(codepage::Cp437FromUnicode(0x263A), -1); // the symbol of 01h is not 01h
    EXPECT_EQ(codepage::Cp437FromUnicode(0x20AC), -1); // no euro sign in the code page
    // Unlike Cp437FromUnicode, this one also yields codes below 80h.
    EXPECT_EQ(codepage::Cp437FromUnicodeAny('a'), 'a');
}

TEST(Cp437, Utf8Encoding) {
    // The encoder's result is the number of bytes, used to bound the text since no null is counted
    // on.
    char bytes[4];
    ASSERT_EQ(codepage::EncodeUtf8(0x00E9, bytes), 2u);
    EXPECT_EQ(std::string(bytes, 2), "\xC3\xA9");
    ASSERT_EQ(codepage::EncodeUtf8(0x2592, bytes), 3u);
    EXPECT_EQ(std::string(bytes, 3), "\xE2\x96\x92");
}

} // namespace
