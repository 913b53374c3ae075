// ParseNumber: whole numbers of 32 bits from their decimal text, and the texts that are none.
#include <gtest/gtest.h>

#include <string>

#include "dosdiensten/console.h"
#include "dosdiensten/search.h"

namespace {

TextView Text(const std::string& text) {
    return TextView(reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint16_t>(text.size()));
}

// The lowest value is written as a subtraction because 2147483648 does not fit a 32-bit int.
TEST(ParseNumber, TakesASignedWholeNumberWithBlanksAround) {
    const struct {
        std::string text;
        int32_t value;
    } rows[] = {
        {"0", 0},
        {"21", 21},
        {"  21  ", 21},
        {"+7", 7},
        {"-7", -7},
        {"007", 7},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
    };
    for (const auto& row : rows) {
        // No row expects 99, so a value left unset would show.
        int32_t value = 99;
        EXPECT_EQ(ParseNumber(Text(row.text), value), 0) << row.text;
        EXPECT_EQ(value, row.value) << row.text;
    }
}

// The range is not symmetrical: 2147483648 is refused though -2147483648 above is taken. A tab is
// no blank here, and digits before a wrong character do not count: 12a gives 0, not 12.
TEST(ParseNumber, GivesError106AndZeroForATextThatIsNoNumberAndSetsNoErrorState) {
    // Both are cleared first, since they live beyond this test and may hold something else.
    IoError = 0;
    LastDosError = 0;
    for (const std::string text : {"", "   ", "-", "+", "12a", "a12", "1 2", "--1", "1.5", "2147483648",
                                   "-2147483649", "99999999999", "\t3"}) {
        int32_t value = 99;
        EXPECT_EQ(ParseNumber(Text(text), value), 106) << '"' << text << '"';
        EXPECT_EQ(value, 0) << text;
    }
    EXPECT_EQ(IoError, 0);
    EXPECT_EQ(LastDosError, 0);
}

} // namespace
