#pragma once

// A search over a volume in the result block of 4Eh and 4Fh: the drive and the volume's continuation
// in its reserved bytes, the entry found in the fields a program reads.

#include <stdint.h>
#include <string.h>

#include "dosdiensten/fat/volume.h"
#include "dosdiensten/search.h"

namespace fat {

struct [[gnu::packed]] SearchState {
    uint8_t drive;
    SearchContinuation continuation;
};
static_assert(sizeof(SearchState) == sizeof(SearchRecord::State));

inline void WriteFound(SearchRecord& record, const FoundEntry& found) {
    record.Attributes = found.attributes;
    record.TimeStamp = found.timeStamp;
    record.Size = found.size;
    static_assert(sizeof record.Name == sizeof found.name);
    memcpy(&record.Name, found.name, sizeof found.name);
}

} // namespace fat
