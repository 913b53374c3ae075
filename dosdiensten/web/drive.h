#pragma once

// The page's drive C:, a FAT16 volume held in memory: a partitioned disk image of the layout
// tools/fat-image makes (65 cylinders, 16 heads, 63 sectors: 32 MiB, one partition from sector 63),
// which DOSBox mounts with
//     imgmount c IMAGE -t hdd -fs fat -size 512,63,16,65
// The page keeps the image's bytes between runs and visits; a run opens the volume on them.

#include <stdint.h>

#include "dosdiensten/dos_numbers.h"
#include "dosdiensten/fat/volume.h"

namespace web {

// The disk's geometry, as the partition table and the boot sector give it.
constexpr uint32_t kCylinders = 65;
constexpr uint32_t kHeads = 16;
constexpr uint32_t kSectorsPerTrack = 63;
constexpr uint32_t kDiskSectors = kCylinders * kHeads * kSectorsPerTrack;
constexpr uint32_t kPartitionStart = kSectorsPerTrack; // the partition starts on the second track

extern uint8_t diskBytes[kDiskSectors * fat::kSectorBytes];

// A new empty disk: the partition table, and a FAT16 volume with an empty root. Returns the bytes
// from the start that hold anything but zeros.
uint32_t FormatDisk();
// The volume on diskBytes opened; false with nothing open when its structures cannot be right.
bool OpenDrive();
fat::Volume& Drive();
// The packed time stamp of now, from the page's clock.
uint32_t DriveClock();

// The drive's current directory in DOS form below the root ("TEST", empty for the root).
char (&CurrentDirectory())[msdos::kCurrentDirectorySize];

// A path as a program gives it, below its drive: nullptr for a path on another drive than C:.
const char* BelowDrive(const char* path);

} // namespace web
