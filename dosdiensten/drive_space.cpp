/*
 * Turns the cluster counts of function 36h into bytes; capacity and free space differ only in the
 * count they pass.
 */
#include "dosdiensten/drive_bytes.h"
#include "dosdiensten/files.h"
#include "dosdiensten/msdos.h"

int32_t DriveBytes(const msdos::DriveFigures& figures, uint16_t clusters) {
    // Tested before the product, which would take FFFFh for a real sector count.
    if (figures.sectorsPerCluster == msdos::kInvalidDriveSectors)
        return -1;
    // Multiplied as unsigned: two 16-bit words promoted to int can overflow it.
    uint16_t clusterBytes =
        static_cast<uint16_t>(uint32_t{figures.sectorsPerCluster} * figures.bytesPerSector);
    // Clusters of 32768 bytes with the highest count, 65535, give 2147450880, just within int32_t.
    return static_cast<int32_t>(static_cast<uint32_t>(clusterBytes) * clusters);
}

int32_t DriveCapacity(uint8_t drive) {
    msdos::DriveFigures figures = msdos::GetDriveFigures(drive);
    return DriveBytes(figures, figures.totalClusters);
}

int32_t DriveFreeSpace(uint8_t drive) {
    msdos::DriveFigures figures = msdos::GetDriveFigures(drive);
    return DriveBytes(figures, figures.freeClusters);
}
