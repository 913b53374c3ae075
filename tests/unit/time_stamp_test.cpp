// SplitTimeStamp and PackTimeStamp, and the packing of host times that SplitTimeStamp undoes.
#include <gtest/gtest.h>

#include "dosdiensten/host/disk/time_stamp.h"
#include "dosdiensten/search.h"

namespace {

struct Parts {
    uint16_t year, month, day, hour, minute, second;
};

// The stamp is printed in hex on a mismatch, and since EXPECT_EQ does not stop the test, one wrong
// stamp reports each field that differs.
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
    // The high half 0x1C62 holds 7 bits of year since 1980 (14), 4 of month (3) and 5 of day (2);
    // the low half 0x5367 holds 5 bits of hour (10), 6 of minute (27) and 5 of half seconds (7, so
    // 14).
    ExpectSplit(0x1C625367, {1994, 3, 2, 10, 27, 14});
    ExpectSplit(0, {1980, 0, 0, 0, 0, 0});
    // With all bits set each field shows its largest raw value, so month 15 and minute 63 come
    // through as they are.
    ExpectSplit(0xFFFFFFFF, {2107, 15, 31, 31, 63, 62});
    ExpectSplit(0x80000000, {2044, 0, 0, 0, 0, 0}); // unsigned shifts: not a year before 1980
}

TEST(PackDosTimeStamp, PacksAsDosAndClampsToItsRange) {
    EXPECT_EQ(host::PackDosTimeStamp(1994, 3, 2, 10, 27, 14), 0x1C625367u);
    EXPECT_EQ(host::PackDosTimeStamp(1994, 3, 2, 10, 27, 15), 0x1C625367u); // two-second resolution
    EXPECT_EQ(host::PackDosTimeStamp(1980, 1, 1, 0, 0, 0), 0x00210000u);
    // A moment before 1980 becomes the first one a stamp can hold, 1 January 1980 at midnight, and
    // not a year that wraps round.
    EXPECT_EQ(host::PackDosTimeStamp(1979, 12, 31, 23, 59, 59), 0x00210000u);
    EXPECT_EQ(host::PackDosTimeStamp(1970, 1, 1, 0, 0, 0), 0x00210000u);
    EXPECT_EQ(host::PackDosTimeStamp(2107, 12, 31, 23, 59, 59), 0xFF9FBF7Du);
    // Past the upper end the result is the last stamp of 2107, the same as the row above.
    EXPECT_EQ(host::PackDosTimeStamp(2108, 1, 1, 0, 0, 0), 0xFF9FBF7Du);
    ExpectSplit(0xFF9FBF7D, {2107, 12, 31, 23, 59, 58});
}

TEST(PackTimeStamp, IsTheInverseOfSplitTimeStampInStepsOfTwoSeconds) {
    const struct {
        DateAndTime parts;
        uint32_t stamp;
    } rows[] = {
        {{1994, 3, 2, 10, 27, 14}, 0x1C625367},
        {{1994, 3, 2, 10, 27, 15}, 0x1C625367}, // an odd second goes down
        {{1980, 1, 1, 0, 0, 0}, 0x00210000},
        {{2000, 1, 1, 12, 0, 0}, 0x28216000},
        {{2107, 12, 31, 23, 59, 59}, 0xFF9FBF7D},
        {{2044, 1, 1, 0, 0, 0}, 0x80210000}, // the top bit set
    };
    for (const auto& row : rows) {
        uint32_t stamp = 1;
        EXPECT_TRUE(PackTimeStamp(row.parts, stamp)) << row.parts.Year;
        EXPECT_EQ(stamp, row.stamp) << std::hex << row.stamp;
        DateAndTime back{};
        SplitTimeStamp(stamp, back);
        // Clearing the lowest bit gives the second that survives the trip: 15 comes back as 14, 59
        // as 58.
        EXPECT_EQ(back.Second, row.parts.Second & ~1);
        EXPECT_EQ(back.Year, row.parts.Year);
    }
}

TEST(PackTimeStamp, RefusesAPartAStampCannotHoldAndGivesNoStamp) {
    const DateAndTime good{2000, 1, 1, 12, 0, 0};
    const struct {
        const char* name;
        // A pointer to member lets each row name the one field it spoils.
        uint16_t DateAndTime::*part;
        uint16_t value;
    } rows[] = {
        {"1979", &DateAndTime::Year, 1979}, {"2108", &DateAndTime::Year, 2108},
        {"month 0", &DateAndTime::Month, 0}, {"month 13", &DateAndTime::Month, 13},
        {"day 0", &DateAndTime::Day, 0},     {"day 32", &DateAndTime::Day, 32},
        {"hour 24", &DateAndTime::Hour, 24}, {"minute 60", &DateAndTime::Minute, 60},
        {"second 60", &DateAndTime::Second, 60},
    };
    for (const auto& row : rows) {
        // Each row starts from a copy of the valid time and changes one part, so a refusal can
        // only come from that part.
        DateAndTime parts = good;
        parts.*row.part = row.value;
        // Starting at 1 makes the check for 0 below prove that a refusal writes the stamp and does
        // not merely leave it alone.
        uint32_t stamp = 1;
        EXPECT_FALSE(PackTimeStamp(parts, stamp)) << row.name;
        EXPECT_EQ(stamp, 0u) << row.name;
    }
}

} // namespace
