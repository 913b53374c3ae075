#pragma once

// The clock, the version of MS-DOS, and what the program was started with: the command tail split
// into arguments, argument 0 the program's own path, and the environment. None of them can fail,
// and none sets an error.

#include <stdint.h>

#include "dosdiensten/bounded_string.h"

// Today's date: the full year, month 1 to 12, day 1 to 31, the day of the week 0 (Sunday) to 6.
struct CalendarDate {
    uint16_t Year;
    uint16_t Month;
    uint16_t Day;
    uint16_t DayOfWeek;
};

// The time of day: hour 0 to 23, minute and second 0 to 59, hundredths of a second 0 to 99.
struct ClockTime {
    uint16_t Hour;
    uint16_t Minute;
    uint16_t Second;
    uint16_t Hundredths;
};

// The version of MS-DOS, 5.0 as Major 5 and Minor 0.
struct DosVersionNumber {
    uint16_t Major;
    uint16_t Minor;
};

// Today's date (2Ah); on Linux from the host's clock in local time (TZ).
void GetDate(CalendarDate& today);
// The time of day (2Ch); on Linux from the host's clock in local time (TZ).
void GetTime(ClockTime& now);
// The version of MS-DOS (30h); on Linux always 5.0, the version whose functions the layer keeps.
void GetDosVersion(DosVersionNumber& version);

// The command tail as DOS keeps it: what followed the program's name on the command line, its
// blank in front, at most 126 characters. On Linux the arguments joined with single blanks after a
// blank, in code page 437 as names are, cut to 126 characters: an argument beyond them is lost or
// cut as DOS cuts a long command line.
void GetCommandTail(BoundedStringRef tail);
// The number of arguments in the command tail: runs of characters between blanks and tabs. There is
// no quoting, as DOS programs split it: the tail "A B" (with its quotes) holds the two arguments
// "A and B" (each with one quote).
uint16_t ArgumentCount();
// Argument `number` of the command tail, 1 the first; empty for a number beyond ArgumentCount.
// Argument 0 is the program's own path: on DOS as MS-DOS 3 and later give it after the
// environment (C:\PROGS\KOPIE.COM), on Linux the path it was started by, as the shell gave it.
void GetArgument(uint16_t number, BoundedStringRef argument);
// The value of the name in the environment, letter case counted (COMMAND.COM's SET gives names in
// capitals); false, and the value empty, when there is none. On Linux the host's environment, the
// value in code page 437.
bool GetEnvironment(TextView name, BoundedStringRef value);
