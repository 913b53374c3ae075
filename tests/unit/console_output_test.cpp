/*
 * Checks the text NumberToText leaves in bounded strings of several sizes. The number is aligned
 * in its field first, and what exceeds the destination's maximum is lost at the right.
 */
#include <gtest/gtest.h>

#include <string>

#include "dosdiensten/console.h"

namespace {

template <uint8_t Max> std::string NumberText(int32_t value, int16_t width) {
    BoundedString<Max> text;
    // Old text goes in first, so a result that was appended to it would show.
    text.Assign("stale");
    NumberToText(value, width, text);
    return std::string(reinterpret_cast<const char*>(text.characters), text.length);
}

TEST(NumberToText, CutToTheDestinationsMaximum) {
    EXPECT_EQ(NumberText<4>(2107, 0), "2107");
    EXPECT_EQ(NumberText<4>(5, 0), "5");
    EXPECT_EQ(NumberText<4>(123456, 0), "1234");
    EXPECT_EQ(NumberText<4>(-123, 0), "-123");
    // The sign takes one of the four places, so -1234 reads like -123.
    EXPECT_EQ(NumberText<4>(-1234, 0), "-123");
}

TEST(NumberToText, WidthRightAlignsWithinTheMaximum) {
    EXPECT_EQ(NumberText<4>(5, 2), " 5");
    EXPECT_EQ(NumberText<4>(5, 10), "   5");     // the field is cut to the maximum
    EXPECT_EQ(NumberText<4>(123456, 6), "1234"); // the digits fill it
    // The smallest number needs exactly 11 characters.
    EXPECT_EQ(NumberText<11>(-2147483647 - 1, 0), "-2147483648");
    EXPECT_EQ(NumberText<20>(42, 5), "   42");
    EXPECT_EQ(NumberText<20>(42, -5), "42");
}

} // namespace
