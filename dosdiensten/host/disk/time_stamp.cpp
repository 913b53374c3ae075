// The packed time stamp of host times.
#include "dosdiensten/host/disk/time_stamp.h"

#include "dosdiensten/search.h"

namespace host {

uint32_t PackDosTimeStamp(int year, int month, int day, int hour, int minute, int second) {
    if (year < 1980)
        return PackDosTimeStamp(1980, 1, 1, 0, 0, 0);
    if (year > 2107)
        return PackDosTimeStamp(2107, 12, 31, 23, 59, 58);
    if (second > 59)
        second = 59; // a leap second
    uint32_t date = static_cast<uint32_t>((year - 1980) << 9 | month << 5 | day);
    uint32_t clock = static_cast<uint32_t>(hour << 11 | minute << 5 | second / 2);
    return date << 16 | clock;
}

uint32_t DosTimeStampOf(time_t time) {
    struct tm local;
    if (localtime_r(&time, &local) == nullptr)
        return PackDosTimeStamp(time < 0 ? 1979 : 2108, 1, 1, 0, 0, 0);
    return PackDosTimeStamp(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                            local.tm_min, local.tm_sec);
}

msdos::Result<time_t> HostTimeOf(uint32_t stamp) {
    DateAndTime parts;
    SplitTimeStamp(stamp, parts);
    struct tm local = {};
    local.tm_year = parts.Year - 1900;
    local.tm_mon = parts.Month - 1;
    local.tm_mday = parts.Day;
    local.tm_hour = parts.Hour;
    local.tm_min = parts.Minute;
    local.tm_sec = parts.Second;
    local.tm_isdst = -1;
    const struct tm asked = local;
    const time_t when = mktime(&local);
    // mktime moves what lies outside its range into the next field: a stamp that comes back other
    // than it went in is no calendar time. (An hour skipped by a change to summer time moves too.)
    if (when == time_t(-1) || local.tm_year != asked.tm_year || local.tm_mon != asked.tm_mon ||
        local.tm_mday != asked.tm_mday || local.tm_min != asked.tm_min || local.tm_sec != asked.tm_sec)
        return msdos::Failure{msdos::kInvalidData};
    return when;
}

} // namespace host
