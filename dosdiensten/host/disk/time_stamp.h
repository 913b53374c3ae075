#pragma once

// Host modification times as DOS's packed time stamp (time word low, date word high).

#include <stdint.h>
#include <time.h>

#include "dosdiensten/msdos.h"

namespace host {

// A calendar time packed as DOS packs it, seconds halved; before 1980 it is 1980-01-01 00:00:00,
// after 2107 the last time DOS can hold (2107-12-31 23:59:58).
uint32_t PackDosTimeStamp(int year, int month, int day, int hour, int minute, int second);
// A host time, in local time.
uint32_t DosTimeStampOf(time_t time);
// The host time a stamp stands for, in local time; error 13 (invalid data) for a stamp whose fields
// are no calendar time: a month outside 1-12, a day outside the month, an hour above 23, a minute
// above 59, seconds above 58.
msdos::Result<time_t> HostTimeOf(uint32_t stamp);

} // namespace host
