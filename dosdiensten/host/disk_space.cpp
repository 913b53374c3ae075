/*
 * Answers the MS-DOS free-space call from the host's figures: the drive number becomes a root
 * path, statvfs measures the file system behind it, and the byte totals are turned into 16-bit
 * cluster counts. A disk too large for those counts is reported as smaller than it is.
 */
#include <sys/statvfs.h>

#include "dosdiensten/host/disk_figures.h"
#include "dosdiensten/host/host_path.h"
#include "dosdiensten/msdos.h"

namespace host {

msdos::DriveFigures DriveFiguresFor(uint64_t totalBytes, uint64_t freeBytes) {
    constexpr uint64_t sectorBytes = 512;
    constexpr uint64_t mostClusters = 65535;
    uint64_t sectorsPerCluster = 1;
    // 1 GiB still gives 65536 clusters at 32 sectors each, one too many, so it ends at 64 sectors
    // and 32768 clusters. At 64 the doubling stops and the cap below takes over.
    while (sectorsPerCluster < 64 && totalBytes / (sectorsPerCluster * sectorBytes) > mostClusters)
        sectorsPerCluster *= 2;
    uint64_t clusterBytes = sectorsPerCluster * sectorBytes;
    uint64_t total = totalBytes / clusterBytes;
    uint64_t free = freeBytes / clusterBytes;
    if (total > mostClusters)
        total = mostClusters;
    // Needed after the cap: a huge disk may have more free clusters than the capped total.
    if (free > total)
        free = total;
    return {static_cast<uint16_t>(sectorsPerCluster), static_cast<uint16_t>(free),
            static_cast<uint16_t>(sectorBytes), static_cast<uint16_t>(total)};
}

} // namespace host

namespace msdos {

// An invalid drive, and one that is not ready, give FFFFh: a critical error below 39h fails so.
DriveFigures GetDriveFigures(uint8_t drive) {
    constexpr DriveFigures invalid = {kInvalidDriveSectors, 0, 0, 0};
    uint8_t letter = drive == 0 ? CurrentDrive() : drive - 1;
    if (letter >= 26)
        return invalid;
    const char root[4] = {static_cast<char>('A' + letter), ':', '\\', 0};
    Result<host::ResolvedPath> resolved = host::ResolvePath(root);
    struct statvfs figures;
    if (!resolved.Ok() || statvfs(resolved.value.hostPath, &figures) != 0)
        return invalid;
    // f_blocks and f_bavail count units of f_frsize; f_bsize stands in where that is 0.
    uint64_t unit = figures.f_frsize != 0 ? figures.f_frsize : figures.f_bsize;
    return host::DriveFiguresFor(uint64_t{figures.f_blocks} * unit, uint64_t{figures.f_bavail} * unit);
}

} // namespace msdos
