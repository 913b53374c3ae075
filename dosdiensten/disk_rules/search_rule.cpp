// The selection rule of the search's attribute mask.
#include "dosdiensten/disk_rules/search_rule.h"

#include "dosdiensten/dos_numbers.h"

namespace msdos {

bool PassesMask(uint8_t attributes, uint16_t mask) {
    constexpr uint8_t kExclusive = Hidden | SystemFile | Directory;
    if ((mask & msdos::kAttributeBits) == VolumeLabel)
        return (attributes & VolumeLabel) != 0;
    if ((attributes & VolumeLabel) != 0 && (mask & VolumeLabel) == 0)
        return false;
    return (attributes & kExclusive & ~mask) == 0;
}

} // namespace msdos
