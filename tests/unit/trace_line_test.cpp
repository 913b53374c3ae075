/*
 * Checks the text that a TraceLine builds up through chained calls, each returning the line so
 * that the next can append. Expected values are UTF-8 bytes, while columns and Characters() count
 * glyphs. The last test fills a line beyond its capacity.
 */
#include <gtest/gtest.h>

#include <string>

#include "dosdiensten/trace/trace_line.h"

namespace {

std::string TextOf(const dostrace::TraceLine& line) {
    return std::string(line.Data(), line.Size());
}

// The digits are a least width: 0x4300 at width 2 still gives all four digits.
TEST(TraceLine, HexAsDosBooksWriteIt) {
    struct Case {
        uint32_t value;
        int digits;
        const char* expected;
    } cases[] = {
        {0x3C, 2, "3Ch"},     {0x06, 2, "06h"}, {0x4300, 2, "4300h"},   {0x0002, 4, "0002h"},
        {0xFFFF, 4, "FFFFh"}, {0x20, 2, "20h"}, {0x12345, 4, "12345h"}, {0, 4, "0000h"},
    };
    for (const Case& c : cases) {
        dostrace::TraceLine line;
        EXPECT_EQ(TextOf(line.Hex(c.value, c.digits)), c.expected);
    }
}

TEST(TraceLine, DosTextAsItsGlyphsAndControlCodesAsHex) {
    const uint8_t text[] = {'C', ':', '\\', 0x81, 0xDB, 0x01, ' '};
    dostrace::TraceLine line;
    line.Quoted(text, sizeof text);
    EXPECT_EQ(TextOf(line), "\"C:\\\xC3\xBC\xE2\x96\x88\\x01 \"");
    // Two quotes, C:\, two glyphs, the four characters of \x01 and a blank make 12, in 15 bytes.
    EXPECT_EQ(line.Characters(), 12u) << "a glyph is one character";
}

// Columns count characters, not bytes; a field past its column gets one blank.
TEST(TraceLine, ColumnsPadOrSeparate) {
    dostrace::TraceLine line;
    line.Text("3Ch").Column(7).Text("CreateFile").Column(27).Decimal(-1);
    EXPECT_EQ(TextOf(line), "3Ch    CreateFile          -1");
    dostrace::TraceLine past;
    const uint8_t wide[] = {0x81, 0x81, 0x81};
    // Three glyphs reach column 3 in six bytes, so Column(4) adds one blank; Column(2) is already
    // passed and adds one too.
    past.Dos(wide, 3).Column(4).Text("x").Column(2).Text("y");
    EXPECT_EQ(TextOf(past), "\xC3\xBC\xC3\xBC\xC3\xBC x y");
    dostrace::TraceLine empty;
    EXPECT_EQ(TextOf(empty.Column(0).Text("a")), "a");
}

TEST(TraceLine, CutsWhatDoesNotFit) {
    dostrace::TraceLine line;
    for (size_t i = 0; i < dostrace::TraceLine::kCapacity + 10; ++i)
        line.Character('x');
    EXPECT_EQ(line.Size(), dostrace::TraceLine::kCapacity);
}

} // namespace
