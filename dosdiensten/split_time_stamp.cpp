/*
 * Takes a packed time stamp apart by shifts and masks alone, so a part outside the calendar, such
 * as month 0, comes through as stored.
 */
#include "dosdiensten/search.h"

void SplitTimeStamp(uint32_t stamp, DateAndTime& result) {
    uint16_t time = static_cast<uint16_t>(stamp & 0xFFFF);
    uint16_t date = static_cast<uint16_t>(stamp >> 16);
    result.Year = static_cast<uint16_t>((date >> 9) + 1980);
    result.Month = static_cast<uint16_t>((date >> 5) & 0x0F);
    result.Day = static_cast<uint16_t>(date & 0x1F);
    result.Hour = static_cast<uint16_t>(time >> 11);
    result.Minute = static_cast<uint16_t>((time >> 5) & 0x3F);
    // Five bits count steps of two seconds: 15 gives 30.
    result.Second = static_cast<uint16_t>((time & 0x1F) * 2);
}
