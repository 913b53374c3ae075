#pragma once

// The directory search with its record, and the packed time stamp.

#include <stddef.h>
#include <stdint.h>

#include "dosdiensten/bounded_string.h"
#include "dosdiensten/dos_numbers.h" // the attribute bits

// The result block of the platform's find functions: the layout is the platform's format.
struct [[gnu::packed]] SearchRecord {
    uint8_t State[21]; // the search's continuation; the platform's alone
    uint8_t Attributes;
    uint32_t TimeStamp; // time word low, date word high
    int32_t Size;
    BoundedString<12> Name; // the platform writes it zero-terminated; a successful step counts it
};

static_assert(offsetof(SearchRecord, State) == 0);
static_assert(offsetof(SearchRecord, Attributes) == 21);
static_assert(offsetof(SearchRecord, TimeStamp) == 22);
static_assert(offsetof(SearchRecord, Size) == 26);
static_assert(offsetof(SearchRecord, Name) == 30);
static_assert(sizeof(SearchRecord) == 43);

struct DateAndTime {
    uint16_t Year;
    uint16_t Month;
    uint16_t Day;
    uint16_t Hour;
    uint16_t Minute;
    uint16_t Second;
};

extern uint16_t LastDosError; // the result of the last search step or attribute operation

void FindFirst(TextView pattern, uint16_t mask, SearchRecord& record);
void FindNextEntry(SearchRecord& record);
void SplitTimeStamp(uint32_t stamp, DateAndTime& result);
