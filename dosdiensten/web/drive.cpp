// The page's drive: the disk image in memory, made new, and its volume.
#include "dosdiensten/web/drive.h"

#include <string.h>

#include "dosdiensten/fat/memory_store.h"
#include "dosdiensten/web/page_imports.h"

namespace web {

uint8_t diskBytes[kDiskSectors * fat::kSectorBytes];

namespace {

// The volume's figures: 4 sectors (2 KiB) a cluster, 2 FATs of 64 sectors, 512 root entries.
constexpr uint32_t kVolumeSectors = kDiskSectors - kPartitionStart;
constexpr uint32_t kReserved = 1;
constexpr uint32_t kFatSectors = 64;
constexpr uint32_t kRootEntries = 512;
constexpr uint32_t kSectorsPerCluster = 4;
constexpr uint32_t kClusters =
    (kVolumeSectors - kReserved - 2 * kFatSectors - kRootEntries * 32 / fat::kSectorBytes) / kSectorsPerCluster;
static_assert(kClusters >= 4085 && kClusters < 65525, "a FAT16 volume");
static_assert((kClusters + 2) * 2 <= kFatSectors * fat::kSectorBytes, "the FAT holds every cluster");
static_assert((kClusters + 2) * 2 > (kFatSectors - 1) * fat::kSectorBytes, "no FAT sector to spare");

fat::MemoryStore store(diskBytes, kDiskSectors);
fat::Volume volume;
char currentDirectory[msdos::kCurrentDirectorySize];

void Put16(uint8_t* at, uint16_t value) {
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}

void Put32(uint8_t* at, uint32_t value) {
    Put16(at, static_cast<uint16_t>(value));
    Put16(at + 2, static_cast<uint16_t>(value >> 16));
}

} // namespace

uint32_t FormatDisk() {
    memset(diskBytes, 0, sizeof diskBytes);
    // The partition table: one active FAT16 partition (06h) from head 1 of cylinder 0 to the end, its
    // end at the last cylinder, head and sector (below 1024 cylinders: no high bits in the sector byte).
    uint8_t* entry = diskBytes + 446;
    const uint8_t chs[8] = {0x80, 0x01, 0x01, 0x00, 0x06, kHeads - 1, kSectorsPerTrack, kCylinders - 1};
    memcpy(entry, chs, sizeof chs);
    Put32(entry + 8, kPartitionStart);
    Put32(entry + 12, kVolumeSectors);
    Put16(diskBytes + 510, 0xAA55);

    uint8_t* boot = diskBytes + kPartitionStart * fat::kSectorBytes;
    const uint8_t jump[11] = {0xEB, 0x3C, 0x90, 'D', 'O', 'S', 'D', 'I', 'E', 'N', 'S'};
    memcpy(boot, jump, sizeof jump);
    Put16(boot + 11, fat::kSectorBytes);
    boot[13] = kSectorsPerCluster;
    Put16(boot + 14, kReserved);
    boot[16] = 2;
    Put16(boot + 17, kRootEntries);
    Put16(boot + 19, kVolumeSectors); // fits 16 bits
    boot[21] = 0xF8;
    Put16(boot + 22, kFatSectors);
    Put16(boot + 24, kSectorsPerTrack);
    Put16(boot + 26, kHeads);
    Put32(boot + 28, kPartitionStart);
    boot[36] = 0x80;
    boot[38] = 0x29;
    Put32(boot + 39, 0x19801225);
    memcpy(boot + 43, "NO NAME    FAT16   ", 19);
    boot[510 - 1] = 0; // no boot code: the disk starts nothing
    Put16(boot + 510, 0xAA55);

    for (uint32_t copy = 0; copy < 2; ++copy) {
        uint8_t* fatStart = boot + (kReserved + copy * kFatSectors) * fat::kSectorBytes;
        const uint8_t firstEntries[4] = {0xF8, 0xFF, 0xFF, 0xFF};
        memcpy(fatStart, firstEntries, sizeof firstEntries);
    }
    return (kPartitionStart + kReserved + 2 * kFatSectors) * fat::kSectorBytes;
}

bool OpenDrive() {
    currentDirectory[0] = 0;
    volume.SetClock(DriveClock);
    return volume.Open(store).Ok();
}

fat::Volume& Drive() {
    return volume;
}

uint32_t DriveClock() {
    uint32_t hundredths = 0;
    return lab_now(&hundredths);
}

char (&CurrentDirectory())[msdos::kCurrentDirectorySize] {
    return currentDirectory;
}

const char* BelowDrive(const char* path) {
    if (path[0] != 0 && path[1] == ':') {
        if (msdos::DriveOfLetter(static_cast<uint8_t>(path[0])) != msdos::kDriveC)
            return nullptr;
        return path + 2;
    }
    return path;
}

} // namespace web
