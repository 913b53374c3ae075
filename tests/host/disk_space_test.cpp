// The drive queries over the host's file-system figures.

#include <sys/statvfs.h>

#include "dosdiensten/disk_rules/disk_figures.h"
#include "dosdiensten/files.h"
#include "dosdiensten/files_directories.h"
#include "scratch_drive.h"

namespace {

using DriveQueries = ScratchDrive;

// The statvfs block counts are in units of f_frsize. Both are widened to 64 bits before the
// multiplication, so a large file system's byte count does not wrap. Free space comes from
// f_bavail, the blocks an unprivileged process may use, not from all the free blocks.
msdos::DriveFigures HostFigures(const std::string& path) {
    struct statvfs figures;
    EXPECT_EQ(statvfs(path.c_str(), &figures), 0);
    return msdos::DriveFiguresFor(uint64_t{figures.f_blocks} * figures.f_frsize,
                                 uint64_t{figures.f_bavail} * figures.f_frsize);
}

TEST_F(DriveQueries, GiveTheHostFileSystemsFigures) {
    msdos::DriveFigures expected = HostFigures(root);
    EXPECT_EQ(DriveCapacity(3), DriveBytes(expected, expected.totalClusters));
    EXPECT_EQ(DriveCapacity(0), DriveCapacity(3)) << "0 is the current drive";
    // Other processes may write to the same file system meanwhile, so the host is measured before
    // and after the query and either figure is accepted.
    int32_t freeSpace = DriveFreeSpace(3);
    msdos::DriveFigures after = HostFigures(root);
    EXPECT_TRUE(freeSpace == DriveBytes(expected, expected.freeClusters) ||
                freeSpace == DriveBytes(after, after.freeClusters))
        << freeSpace;
    EXPECT_GE(freeSpace, 0);
    EXPECT_LE(freeSpace, DriveCapacity(3));
}

TEST_F(DriveQueries, AMissingOrNotReadyDriveGivesMinusOneAndNoError) {
    std::string gone = Path("GONE");
    host::MapDrive(DriveD, gone.c_str()); // a mapped directory that is missing: not ready
    // These queries count drives from 1, with 0 for the current one: 4 is D:, mapped above as
    // index 3, and 17 is Q:, which is not mapped. 27 and 255 lie beyond Z:.
    for (uint8_t drive : {uint8_t{4}, uint8_t{17}, uint8_t{27}, uint8_t{255}}) {
        EXPECT_EQ(DriveCapacity(drive), -1) << int(drive);
        EXPECT_EQ(DriveFreeSpace(drive), -1) << int(drive);
    }
    EXPECT_EQ(IoError, 0);
    EXPECT_EQ(LastDosError, 0);
}

} // namespace
