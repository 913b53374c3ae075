#pragma once

// What the directory operations and the drive queries of files.h hand to MS-DOS and make of its
// answer, apart from the calls. Internal to the services.

#include <stdint.h>

#include "dosdiensten/bounded_string.h"
#include "dosdiensten/msdos.h"

// A path as the directory functions hand it to MS-DOS.
struct DosPath {
    char text[128];
};

// The first 127 characters, a zero among them included, then a zero byte.
DosPath FormDosPath(TextView path);

// Bytes of a drive from the words of function 36h: -1 for an invalid drive; otherwise the 16-bit
// bytes of a cluster times the clusters, as the 32-bit product of two 16-bit numbers.
int32_t DriveBytes(const msdos::DriveFigures& figures, uint16_t clusters);
