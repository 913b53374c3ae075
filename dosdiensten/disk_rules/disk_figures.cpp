// A file system's size as the words of 36h.
#include "dosdiensten/disk_rules/disk_figures.h"
#include "dosdiensten/msdos.h"

namespace msdos {

// Both sizes are rounded down to whole clusters, and the limits are applied before the casts, so
// each figure fits its 16-bit word.
msdos::DriveFigures DriveFiguresFor(uint64_t totalBytes, uint64_t freeBytes) {
    constexpr uint64_t sectorBytes = 512;
    constexpr uint64_t mostClusters = 65535;
    constexpr uint64_t mostSectorsPerCluster = 64;
    uint64_t sectorsPerCluster = 1;
    // For 104857600 bytes, 1 sector gives 204800 clusters, 2 give 102400 and 4 give 51200, which
    // fits.
    while (sectorsPerCluster < mostSectorsPerCluster && totalBytes / (sectorsPerCluster * sectorBytes) > mostClusters)
        sectorsPerCluster *= 2;
    uint64_t clusterBytes = sectorsPerCluster * sectorBytes;
    uint64_t total = totalBytes / clusterBytes;
    uint64_t free = freeBytes / clusterBytes;
    if (total > mostClusters)
        total = mostClusters;
    // The total may just have been capped, so free is held to it.
    if (free > total)
        free = total;
    return {static_cast<uint16_t>(sectorsPerCluster), static_cast<uint16_t>(free),
            static_cast<uint16_t>(sectorBytes), static_cast<uint16_t>(total)};
}

} // namespace msdos
