#pragma once

// A path as the directory functions hand it to MS-DOS.

#include "dosdiensten/bounded_string.h"

struct DosPath {
    char text[128];
};

// The first 127 characters, a zero among them included, then a zero byte.
DosPath FormDosPath(TextView path);
