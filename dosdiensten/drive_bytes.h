#pragma once

// Bytes of a drive from the words of MS-DOS function 36h.

#include <stdint.h>

#include "dosdiensten/msdos.h"

// -1 for an invalid drive; otherwise the 16-bit bytes of a cluster times the clusters, as the
// 32-bit product of two 16-bit numbers.
int32_t DriveBytes(const msdos::DriveFigures& figures, uint16_t clusters);
