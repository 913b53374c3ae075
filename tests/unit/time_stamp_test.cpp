// SplitTimeStamp, and the packing of host times that it undoes.
#include <gtest/gtest.h>

#include "dosdiensten/host/disk/time_stamp.h"
#include "dosdiensten/search.h"

namespace {

struct Parts {
    uint16_t year, month, day, hour, minute, second;
};

void ExpectSplit(uint32_t stamp, Parts expected) {
    DateAndTime result{};
    SplitTimeStamp(stamp, result);
    EXPECT_EQ(result.Year, expected.year) << std::hex << stamp;
    EXPECT_EQ(result.Month, expected.month) << std::hex << stamp;
    EXPECT_EQ(result.Day, expected.day) << std::hex << stamp;
    EXPECT_EQ(result.Hour, expected.hour) << std::hex << stamp;
    EXPECT_EQ(result.Minute, expected.minute) << std::hex << stamp;
    EXPECT_EQ(result.Second, expected.second) << std::hex << stamp;
}

TEST(SplitTimeStamp, UnpacksEveryFieldUnchecked) {
    ExpectSplit(0x1C625367, {1994, 3, 2, 10, 27, 14});
    ExpectSplit(0, {1980, 0, 0, 0, 0, 0});
    ExpectSplit(0xFFFFFFFF, {2107, 15, 31, 31, 63, 62});
    ExpectSplit(0x80000000, {2044, 0, 0, 0, 0, 0}); // unsigned shifts: not a year before 1980
}

TEST(PackDosTimeStamp, PacksAsDosAndClampsToItsRange) {
    EXPECT_EQ(host::PackDosTimeStamp(1994, 3, 2, 10, 27, 14), 0x1C625367u);
    EXPECT_EQ(host::PackDosTimeStamp(1994, 3, 2, 10, 27, 15), 0x1C625367u); // two-second resolution
    EXPECT_EQ(host::PackDosTimeStamp(1980, 1, 1, 0, 0, 0), 0x00210000u);
    EXPECT_EQ(host::PackDosTimeStamp(1979, 12, 31, 23, 59, 59), 0x00210000u);
    EXPECT_EQ(host::PackDosTimeStamp(1970, 1, 1, 0, 0, 0), 0x00210000u);
    EXPECT_EQ(host::PackDosTimeStamp(2107, 12, 31, 23, 59, 59), 0xFF9FBF7Du);
    EXPECT_EQ(host::PackDosTimeStamp(2108, 1, 1, 0, 0, 0), 0xFF9FBF7Du);
    ExpectSplit(0xFF9FBF7D, {2107, 12, 31, 23, 59, 58});
}

} // namespace
