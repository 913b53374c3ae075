#pragma once

// The directory search with its record, and the packed time stamp. A search reports only in
// LastDosError, never in IoError, and never stops the program.

#include <stddef.h>
#include <stdint.h>

#include "dosdiensten/bounded_string.h"
#include "dosdiensten/dos_numbers.h" // the attribute bits of an entry, of the attribute word and of a search's mask

// One search's state and the entry its last successful step found, owned by the caller. It is the
// result block of MS-DOS's find functions, so its layout is fixed. A program reads Attributes,
// TimeStamp, Size (a larger host file shows as 2147483647) and Name (8.3, in capitals), never State.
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

// A time stamp in its parts: the full year (1980 to 2107), the others as stored, Second doubled.
struct DateAndTime {
    uint16_t Year;
    uint16_t Month;
    uint16_t Day;
    uint16_t Hour;
    uint16_t Minute;
    uint16_t Second;
};

// The result of the last search step or attribute operation: 0, or the MS-DOS error number. Only
// FindFirst, FindNextEntry, ReadAttributes and ApplyAttributes set it, each on every call.
extern uint16_t LastDosError;

// Starts a search (1Ah, 4Eh) for the pattern, its first 79 characters ("*.*" matches every name),
// and puts the first entry into the record. An entry with none of Hidden, SystemFile and Directory
// is found whatever the mask; one with any of them only when the mask holds each of those it has.
// Entries come in the directory's order. LastDosError: 0 when one was found; 18 or 2 when nothing
// matches, 3 when the directory does not exist.
void FindFirst(TextView pattern, uint16_t mask, SearchRecord& record);
// Puts the search's next entry into the record (1Ah, 4Fh); the record must be as the last successful
// step left it. LastDosError: 0, or 18 when no further entry matches.
void FindNextEntry(SearchRecord& record);
// Splits a packed time stamp (seconds/2, minute, hour in the low word; day, month, year-1980 in the
// high word) into its parts, none checked against the calendar. Sets no error.
void SplitTimeStamp(uint32_t stamp, DateAndTime& result);
// Packs the parts into a time stamp, the inverse of SplitTimeStamp: an odd Second goes down to the
// even one before it, as the stamp keeps seconds in steps of two. False, and the stamp 0, when a part
// lies outside what a stamp holds: Year 1980 to 2107, Month 1 to 12, Day 1 to 31, Hour 0 to 23,
// Minute and Second 0 to 59. The day is not checked against its month. Sets no error.
bool PackTimeStamp(const DateAndTime& parts, uint32_t& stamp);
