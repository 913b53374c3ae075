// The packed time stamp of host times.
#include "dosdiensten/host/disk/time_stamp.h"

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

} // namespace host
