#pragma once

// The expansion of a path, apart from the platform that answers its two questions.

#include <stdint.h>

#include "dosdiensten/bounded_string.h"
#include "dosdiensten/msdos.h"

struct PathQueries {
    uint8_t (*currentDrive)();                                               // 0 = A:
    msdos::Status (*currentDirectory)(uint8_t drive, char (&directory)[64]); // 1 = A:
};

BoundedString<79> ExpandPath(TextView path, const PathQueries& queries);
