#include <gtest/gtest.h>

#include <string>

#include "dosdiensten/decimal_text.h"

namespace {

// What WriteNumber writes: the blanks of the field, then the decimal text.
std::string InField(int32_t value, int16_t width) {
    const DecimalText text = DecimalTextOf(value);
    return std::string(LeadingBlanks(text.length, width), ' ') +
           std::string(reinterpret_cast<const char*>(text.characters), text.length);
}

TEST(DecimalText, NumbersRightAlignedInTheirField) {
    struct Case {
        int32_t value;
        int16_t width;
        const char* expected;
    } cases[] = {
        {0, 0, "0"},
        {-2147483647 - 1, 0, "-2147483648"},
        {2147483647, 0, "2147483647"},
        {7, 10, "         7"},
        {1234, 10, "      1234"},
        {1234, 0, "1234"},
        {-5, 3, " -5"},
        {123456, 4, "123456"}, // never cut
        {42, -3, "42"},        // a negative width adds nothing
        {42, 2, "42"},         // nor one equal to the length
        {-10, 4, " -10"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(InField(c.value, c.width), c.expected) << c.value << " width " << c.width;
}

} // namespace
