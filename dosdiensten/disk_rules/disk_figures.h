#pragma once

// A file system's size (a host's, or a FAT volume's) in the four 16-bit words of MS-DOS function 36h.

#include <stdint.h>

#include "dosdiensten/msdos.h"

namespace msdos {

// 512 bytes a sector and the fewest sectors a cluster (a power of two up to 64) that keep the
// clusters within 65535; a larger file system shows as 65535 clusters of 32 KiB, and its free space
// is capped alike.
msdos::DriveFigures DriveFiguresFor(uint64_t totalBytes, uint64_t freeBytes);

} // namespace msdos
