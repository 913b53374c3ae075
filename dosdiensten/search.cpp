/*
 * Steps through a directory search and converts packed time stamps. Both search functions make the
 * caller's record the transfer area, let the platform fill it and hand the outcome to
 * FinishSearchStep, which sets LastDosError and, on success, turns the name into a counted string.
 * The time stamp functions work on their arguments alone and leave LastDosError as it is.
 */
#include "dosdiensten/search.h"

#include "dosdiensten/msdos.h"

uint16_t LastDosError;

namespace {

// The platform's outcome into LastDosError; on success the zero-terminated name counted in place.
void FinishSearchStep(SearchRecord& record, msdos::Status status) {
    // After a failed step the name is not converted, so it must not be read as a counted string.
    if (!status.Ok()) {
        LastDosError = status.Error();
        return;
    }
    // 13 bytes: up to 12 characters and their zero become the count and the same characters.
    uint8_t* name = reinterpret_cast<uint8_t*>(&record.Name);
    uint8_t count = 0;
    while (count < 12 && name[count] != 0)
        ++count;
    // Goes from the last character down, so that none is overwritten before it has moved: A, B,
    // zero becomes 2, A, B.
    for (uint8_t i = count; i > 0; --i)
        name[i] = name[i - 1];
    name[0] = count;
    LastDosError = 0;
}

} // namespace

void FindFirst(TextView pattern, uint16_t mask, SearchRecord& record) {
    char text[msdos::kPathBufferSize];
    // A longer pattern is cut without an error; the zero goes behind the last character kept.
    uint16_t length = pattern.length < PathLength ? pattern.length : PathLength;
    for (uint16_t i = 0; i < length; ++i)
        text[i] = static_cast<char>(pattern[i]);
    text[length] = 0;
    // Must come before the find call, which writes its result to the area set here.
    msdos::SetTransferArea(&record);
    FinishSearchStep(record, msdos::FindFirst(text, mask));
}

void FindNextEntry(SearchRecord& record) {
    // Set again at each step, as another search may have pointed the area at its own record since.
    msdos::SetTransferArea(&record);
    FinishSearchStep(record, msdos::FindNext());
}

void SplitTimeStamp(uint32_t stamp, DateAndTime& result) {
    uint16_t time = static_cast<uint16_t>(stamp & 0xFFFF);
    uint16_t date = static_cast<uint16_t>(stamp >> 16);
    result.Year = static_cast<uint16_t>((date >> 9) + 1980);
    result.Month = static_cast<uint16_t>((date >> 5) & 0x0F);
    result.Day = static_cast<uint16_t>(date & 0x1F);
    result.Hour = static_cast<uint16_t>(time >> 11);
    result.Minute = static_cast<uint16_t>((time >> 5) & 0x3F);
    result.Second = static_cast<uint16_t>((time & 0x1F) * 2);
}

bool PackTimeStamp(const DateAndTime& parts, uint32_t& stamp) {
    // Cleared before the checks, so that a refusal leaves 0.
    stamp = 0;
    if (parts.Year < 1980 || parts.Year > 2107 || parts.Month < 1 || parts.Month > 12 || parts.Day < 1 ||
        parts.Day > 31 || parts.Hour > 23 || parts.Minute > 59 || parts.Second > 59)
        return false;
    // 17 May 2024 gives 44 << 9 | 5 << 5 | 17 = 58B1h.
    const uint16_t date = static_cast<uint16_t>((parts.Year - 1980) << 9 | parts.Month << 5 | parts.Day);
    // 13:45:31 gives 13 << 11 | 45 << 5 | 15 = 6DAFh; the odd second is lost.
    const uint16_t time = static_cast<uint16_t>(parts.Hour << 11 | parts.Minute << 5 | parts.Second / 2);
    stamp = uint32_t(date) << 16 | time;
    return true;
}
