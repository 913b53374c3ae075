#pragma once

// The records at the start of a disk: the partition table of a master boot record and a FAT
// volume's boot sector with its BIOS parameter block, and the layout worked out from them. Every
// field of the boot sector is checked before it is used: a volume whose figures do not hold
// together is refused with the reason, never half trusted.

#include <stddef.h>
#include <stdint.h>

#include "dosdiensten/fat/block_store.h"

namespace fat {

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the on-disk records are read in place");

struct [[gnu::packed]] PartitionEntry {
    uint8_t status;
    uint8_t firstChs[3];
    uint8_t type;
    uint8_t lastChs[3];
    uint32_t firstSector;
    uint32_t sectorCount;
};
static_assert(sizeof(PartitionEntry) == 16);

struct [[gnu::packed]] MasterBootRecord {
    uint8_t code[446];
    PartitionEntry partitions[4];
    uint16_t signature;
};
static_assert(offsetof(MasterBootRecord, partitions) == 446);
static_assert(sizeof(MasterBootRecord) == kSectorBytes);

struct [[gnu::packed]] BootSector {
    uint8_t jump[3];
    uint8_t oemName[8];
    uint16_t bytesPerSector;
    uint8_t sectorsPerCluster;
    uint16_t reservedSectors;
    uint8_t fatCount;
    uint16_t rootEntries;
    uint16_t totalSectors16;
    uint8_t media;
    uint16_t fatSectors16;
    uint16_t sectorsPerTrack;
    uint16_t heads;
    uint32_t hiddenSectors;
    uint32_t totalSectors32;
    // FAT32 only from here; FAT12 and FAT16 have their drive number, serial and label here instead.
    uint32_t fatSectors32;
    uint16_t flags;
    uint16_t version;
    uint32_t rootCluster;
    uint16_t fsInfoSector;
    uint16_t backupBootSector;
    uint8_t reserved[12];
    uint8_t rest[446];
    uint16_t signature;
};
static_assert(offsetof(BootSector, bytesPerSector) == 11);
static_assert(offsetof(BootSector, totalSectors32) == 32);
static_assert(offsetof(BootSector, rootCluster) == 44);
static_assert(offsetof(BootSector, fsInfoSector) == 48);
static_assert(sizeof(BootSector) == kSectorBytes);

struct [[gnu::packed]] FsInfoSector {
    uint32_t leadSignature; // 41615252h
    uint8_t reserved[480];
    uint32_t structSignature; // 61417272h
    uint32_t freeCount;       // FFFFFFFFh: not known
    uint32_t nextFree;
    uint8_t reserved2[12];
    uint32_t trailSignature; // AA550000h
};
static_assert(offsetof(FsInfoSector, freeCount) == 488);
static_assert(sizeof(FsInfoSector) == kSectorBytes);

constexpr uint32_t kFsInfoLead = 0x41615252;
constexpr uint32_t kFsInfoStruct = 0x61417272;
constexpr uint32_t kFsInfoTrail = 0xAA550000;
constexpr uint32_t kUnknownCount = 0xFFFFFFFF;

enum class FatType : uint8_t { Fat12, Fat16, Fat32 };

// Where everything lies, in sectors of the block store.
struct Layout {
    FatType type;
    uint32_t volumeStart;  // the boot sector
    uint32_t volumeSectors;
    uint32_t sectorsPerCluster;
    uint32_t fatStart;     // the first copy of the FAT
    uint32_t fatSectors;   // of one copy
    uint32_t fatCount;
    uint32_t rootStart;    // FAT12 and FAT16: the fixed root directory
    uint32_t rootSectors;
    uint32_t rootEntries;
    uint32_t rootCluster;  // FAT32: the root directory's first cluster
    uint32_t fsInfo;       // FAT32: the FSInfo sector, 0 for none
    uint32_t dataStart;    // cluster 2
    uint32_t clusterCount; // clusters 2 .. clusterCount + 1
    uint8_t media;
};

// Why a store holds no volume that can be used, for the message of a set-up failure.
struct [[nodiscard]] LayoutResult {
    const char* reason; // nullptr: the layout is good
    constexpr bool Ok() const { return reason == nullptr; }
};

// The layout of the volume whose boot sector this is, at volumeStart, with room for at most
// available sectors from there.
LayoutResult ParseBootSector(const BootSector& boot, uint32_t volumeStart, uint32_t available, Layout& out);

// A boot sector that at least claims to be one: a jump, 512 bytes a sector, a power of two of
// sectors a cluster, one FAT or more. A master boot record fails this.
bool LooksLikeBootSector(const BootSector& boot);

// The partition of a master boot record to use: number 1 to 4, or 0 for the first FAT partition.
// Its first sector and its size, checked against the store's size.
struct PartitionChoice {
    uint32_t firstSector;
    uint32_t sectorCount;
};
LayoutResult ChoosePartition(const MasterBootRecord& mbr, uint8_t number, uint32_t storeSectors, PartitionChoice& out);

} // namespace fat
