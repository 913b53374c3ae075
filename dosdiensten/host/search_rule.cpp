// The selection rule of the search's attribute mask.
#include "dosdiensten/host/search_rule.h"

namespace host {

bool PassesMask(uint8_t attributes, uint16_t mask) {
    constexpr uint8_t kVolumeLabel = 0x08;
    constexpr uint8_t kExclusive = 0x02 | 0x04 | 0x10; // Hidden, SystemFile, Directory
    if ((mask & 0x3F) == kVolumeLabel)
        return (attributes & kVolumeLabel) != 0;
    if ((attributes & kVolumeLabel) != 0 && (mask & kVolumeLabel) == 0)
        return false;
    return (attributes & kExclusive & ~mask) == 0;
}

} // namespace host
