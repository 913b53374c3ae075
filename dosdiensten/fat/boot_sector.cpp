// The boot sector's figures checked and turned into a layout; the partition of an MBR chosen.
#include "dosdiensten/fat/boot_sector.h"

namespace fat {

namespace {

// Turns raw disk records into figures the volume code can rely on. ChoosePartition picks a
// partition's start and size from a master boot record; those can serve as the volumeStart and
// available of ParseBootSector, which checks a boot sector and derives the layout. Neither
// function touches the disk or keeps state: each refusal is a LayoutResult with a reason, and a
// null reason means success.
constexpr uint16_t kSignature = 0xAA55;

bool IsPowerOfTwo(uint32_t value) {
    // Clearing the lowest set bit leaves 0 only for a power of two: 8 & 7 is 0, 6 & 5 is 4. Zero
    // is excluded by hand, as it would pass that test and later be a divisor.
    return value != 0 && (value & (value - 1)) == 0;
}

// Partition types of FAT volumes: FAT12, FAT16 below 32 MiB, FAT16, FAT32 (CHS and LBA), FAT16 LBA.
bool IsFatPartition(uint8_t type) {
    return type == 0x01 || type == 0x04 || type == 0x06 || type == 0x0B || type == 0x0C || type == 0x0E;
}

} // namespace

// A looser test than ParseBootSector: five FAT copies pass here but are refused there.
bool LooksLikeBootSector(const BootSector& boot) {
    return (boot.jump[0] == 0xEB || boot.jump[0] == 0xE9) && boot.bytesPerSector == kSectorBytes &&
           IsPowerOfTwo(boot.sectorsPerCluster) && boot.fatCount != 0 && boot.reservedSectors != 0;
}

// The layout is zeroed first and filled only after the last check, so a refusal leaves it all
// zero. A floppy of 2880 sectors with 1 reserved sector, two FATs of 9 and 224 root entries gets
// 14 root sectors, dataStart 33 and 2847 clusters, hence FAT12.
LayoutResult ParseBootSector(const BootSector& boot, uint32_t volumeStart, uint32_t available, Layout& out) {
    out = Layout{};
    if (boot.jump[0] != 0xEB && boot.jump[0] != 0xE9)
        return {"no boot sector of a FAT volume"};
    if (boot.bytesPerSector != kSectorBytes)
        return {"a sector size other than 512 bytes"};
    if (!IsPowerOfTwo(boot.sectorsPerCluster))
        return {"sectors per cluster not a power of two"};
    if (boot.reservedSectors == 0)
        return {"no reserved sectors"};
    if (boot.fatCount == 0 || boot.fatCount > 4)
        return {"a number of FAT copies other than 1 to 4"};
    // The 16-bit count wins unless it is 0. Sums are kept in 64 bits so that a huge FAT size times
    // fatCount cannot wrap past the checks.
    uint64_t total = boot.totalSectors16 != 0 ? boot.totalSectors16 : boot.totalSectors32;
    if (total == 0)
        return {"a volume of no sectors"};
    if (total > available)
        return {"a volume larger than its file, device or partition"};
    uint64_t fatSectors = boot.fatSectors16 != 0 ? boot.fatSectors16 : boot.fatSectors32;
    if (fatSectors == 0)
        return {"a FAT of no sectors"};
    uint64_t rootSectors = (static_cast<uint64_t>(boot.rootEntries) * 32 + kSectorBytes - 1) / kSectorBytes;
    uint64_t dataStart = boot.reservedSectors + boot.fatCount * fatSectors + rootSectors;
    // Also keeps the unsigned subtraction below from wrapping.
    if (dataStart >= total)
        return {"no room for data after the FAT and the root directory"};
    // Sectors left over at the end that fill no whole cluster are dropped.
    uint64_t clusters = (total - dataStart) / boot.sectorsPerCluster;
    if (clusters == 0)
        return {"no clusters"};

    // The cluster count alone decides the type: 4084 is FAT12, 4085 is FAT16, 65525 is FAT32.
    FatType type = clusters < 4085 ? FatType::Fat12 : clusters < 65525 ? FatType::Fat16 : FatType::Fat32;
    if (type == FatType::Fat32) {
        if (boot.rootEntries != 0 || boot.fatSectors16 != 0)
            return {"a FAT32 volume with a fixed root directory"};
        // Numbering starts at 2, so this limit makes 0x0FFFFFF6 the highest cluster number, just
        // below the bad-cluster mark 0x0FFFFFF7.
        if (clusters > 0x0FFFFFF5)
            return {"more clusters than FAT32 can number"};
        if (boot.rootCluster < 2 || boot.rootCluster > clusters + 1)
            return {"a root directory cluster outside the volume"};
    } else if (boot.rootEntries == 0) {
        return {"a FAT12 or FAT16 volume without a root directory"};
    }
    // The FAT must hold an entry for every cluster: 1.5, 2 or 4 bytes each, the two reserved included.
    uint64_t entryBytes = type == FatType::Fat12 ? (clusters + 2) * 3 / 2 + 1
                                                 : (clusters + 2) * (type == FatType::Fat16 ? 2 : 4);
    // For 2847 clusters, 2849 entries of 1.5 bytes need 4274 bytes, which 9 sectors (4608 bytes)
    // hold.
    if (fatSectors * kSectorBytes < entryBytes)
        return {"a FAT too small for the volume's clusters"};

    out.type = type;
    out.volumeStart = volumeStart;
    out.volumeSectors = static_cast<uint32_t>(total);
    out.sectorsPerCluster = boot.sectorsPerCluster;
    out.fatStart = volumeStart + boot.reservedSectors;
    out.fatSectors = static_cast<uint32_t>(fatSectors);
    out.fatCount = boot.fatCount;
    out.rootStart = static_cast<uint32_t>(out.fatStart + boot.fatCount * fatSectors);
    out.rootSectors = static_cast<uint32_t>(rootSectors);
    out.rootEntries = boot.rootEntries;
    out.dataStart = static_cast<uint32_t>(volumeStart + dataStart);
    out.clusterCount = static_cast<uint32_t>(clusters);
    out.media = boot.media;
    // FAT12 and FAT16 keep the zeros set at the start in both fields.
    if (type == FatType::Fat32) {
        out.rootCluster = boot.rootCluster;
        // An FSInfo sector is used only where it lies among the reserved sectors.
        out.fsInfo = boot.fsInfoSector != 0 && boot.fsInfoSector != 0xFFFF && boot.fsInfoSector < boot.reservedSectors
                         ? volumeStart + boot.fsInfoSector
                         : 0;
    }
    return {nullptr};
}

LayoutResult ChoosePartition(const MasterBootRecord& mbr, uint8_t number, uint32_t storeSectors, PartitionChoice& out) {
    if (mbr.signature != kSignature)
        return {"neither a FAT volume nor a partition table"};
    if (number > 4)
        return {"a partition number other than 1 to 4"};
    const PartitionEntry* chosen = nullptr;
    if (number != 0) {
        chosen = &mbr.partitions[number - 1];
        if (chosen->type == 0)
            return {"no such partition"};
        if (!IsFatPartition(chosen->type))
            return {"the partition is of no FAT type"};
    } else {
        // The first match in table order is taken, wherever it lies on the disk.
        for (const PartitionEntry& entry : mbr.partitions)
            if (IsFatPartition(entry.type)) {
                chosen = &entry;
                break;
            }
        if (chosen == nullptr)
            return {"a partition table without a FAT partition"};
    }
    // Sector 0 holds the table itself. The upper bound keeps the subtraction below from wrapping.
    if (chosen->firstSector == 0 || chosen->firstSector >= storeSectors)
        return {"a partition that starts outside the disk"};
    uint32_t room = storeSectors - chosen->firstSector;
    out.firstSector = chosen->firstSector;
    // Comparing with the room left avoids adding start and size, which could overflow 32 bits.
    // With 150 sectors in the store and a start of 63, the room is 87: a count of 100 is stored as
    // 87, and the call still reports the failure.
    out.sectorCount = chosen->sectorCount < room ? chosen->sectorCount : room;
    if (chosen->sectorCount > room)
        return {"a partition that ends beyond the disk"};
    return {nullptr};
}

} // namespace fat
