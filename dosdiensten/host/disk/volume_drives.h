#pragma once

// The drives that are FAT volumes: DOS_DRIVE_<letter> naming a disk image or a block device
// (PATH, or PATH:N for partition N of a partitioned disk) instead of a directory. Each volume is
// opened and locked when the drive table is set up and stays so for the run; the MS-DOS functions
// of the layer pass a call on such a drive to the volume (msdos_volume.h).

#include <stdint.h>

#include "dosdiensten/fat/volume.h"

namespace host {

// Whether the variable's value names a file or a block device, perhaps with ":N"; then the drive is
// a volume drive, opened now. A path that does not exist names no volume: the drive is a directory
// drive that is not ready, as a missing directory is.
bool MapVolumeDrive(uint8_t drive, const char* path);
void ForgetVolumeDrive(uint8_t drive);
// A volume drive that could not be opened (no FAT volume, locked by another run, no access) ends
// the run as a set-up failure, exit 254, with the reason. Called before the first step.
void EndOnVolumeFailures();

// The volume of a drive (0 = A:) that is an open volume drive, else nullptr.
fat::Volume* VolumeOfDrive(uint8_t drive);

// A DOS path on a volume drive: its volume, the drive, the path below the drive letter and the
// drive's current directory. volume is nullptr when the path's drive is no volume drive.
struct VolumePath {
    fat::Volume* volume;
    uint8_t drive;
    const char* path;
    const char* cwd;
};
VolumePath VolumeOfPath(const char* dosPath);

// The end of a run: every volume's handles closed, its FSInfo brought up to date and its store
// flushed. Where the end interrupts a volume call (a stop from a signal handler), the volume is
// not touched again and only its store is flushed: every write it made has reached the store,
// since the volume writes through. Async-signal-safe.
void CloseVolumes();
// The stores flushed, nothing else: for the ends that signal handlers take. Async-signal-safe.
void SyncVolumes();

// Marks a call into a volume for CloseVolumes, for as long as it lives; with the trace on, a call
// that reached the medium for nothing gets a line that says so.
class VolumeCallMark {
public:
    VolumeCallMark();
    ~VolumeCallMark();
    VolumeCallMark(const VolumeCallMark&) = delete;
    VolumeCallMark& operator=(const VolumeCallMark&) = delete;

private:
    uint32_t linesBefore_;
};

} // namespace host
