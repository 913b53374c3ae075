// A volume opened on its store: the partition chosen, the boot sector checked, the FSInfo sector
// read; and the way out: every handle closed, FSInfo brought up to date, the store flushed.
#include "dosdiensten/fat/volume.h"

namespace fat {

// Brings a FAT volume into use and keeps its FSInfo sector honest. Open resets all state, finds
// the volume at sector 0 or through the partition table, and sets open_ last, so a failure leaves
// the volume closed; its result is a text that says why, or null. MarkCountUnknown withdraws the
// stored free count, and Flush counts again, writes the true figure and flushes the store.
// CloseAll closes each open handle and then flushes once more.
LayoutResult Volume::Open(BlockStore& store, uint8_t partition) {
    open_ = false;
    store_ = &store;
    cache_.Attach(&store);
    for (OpenFileRecord& file : files_)
        file = {};
    for (HandleRecord& handle : handles_)
        handle = {};
    freeKnown_ = false;
    countUnknown_ = false;
    memoCluster_ = 0;
    // FAT numbers its data clusters from 2, so a search for a free one starts there unless FSInfo
    // names a better place.
    nextFree_ = 2;

    uint32_t sectors = store.SectorCount();
    if (sectors == 0)
        return {"an empty file or device"};
    uint8_t first[kSectorBytes];
    if (store.Read(0, first) != 0)
        return {"its first sector cannot be read"};
    BootSector boot;
    __builtin_memcpy(&boot, first, kSectorBytes);
    uint32_t start = 0;
    uint32_t room = sectors;
    // With partition 0 and a boot sector in front, the whole store is the volume; otherwise sector
    // 0 is read as a partition table.
    if (partition != 0 || !LooksLikeBootSector(boot)) {
        MasterBootRecord mbr;
        __builtin_memcpy(&mbr, first, kSectorBytes);
        PartitionChoice choice;
        if (LayoutResult chosen = ChoosePartition(mbr, partition, sectors, choice); !chosen.Ok()) {
            // Reached only with a partition number other than 0, as partition 0 with such a sector
            // skips this branch.
            if (LooksLikeBootSector(boot))
                return {"a FAT volume without partitions"};
            // A boot sector's jump and no partition to use: a boot sector whose fields cannot be
            // right, which says why better than the partition table it is not.
            Layout refused;
            if (partition == 0 && (boot.jump[0] == 0xEB || boot.jump[0] == 0xE9))
                if (LayoutResult parsed = ParseBootSector(boot, 0, sectors, refused); !parsed.Ok())
                    return parsed;
            return chosen;
        }
        start = choice.firstSector;
        room = choice.sectorCount;
        if (store.Read(start, first) != 0)
            return {"the partition's boot sector cannot be read"};
        __builtin_memcpy(&boot, first, kSectorBytes);
    }
    if (LayoutResult parsed = ParseBootSector(boot, start, room, layout_); !parsed.Ok())
        return parsed;
    // On FAT32 this bit means that changes go to one FAT copy only.
    if (layout_.type == FatType::Fat32 && (boot.flags & 0x80) != 0)
        return {"a FAT32 volume whose FAT copies are not kept alike"};
    if (layout_.fsInfo != 0) {
        FsInfoSector info;
        uint8_t bytes[kSectorBytes];
        if (store.Read(layout_.fsInfo, bytes) != 0)
            return {"its FSInfo sector cannot be read"};
        __builtin_memcpy(&info, bytes, kSectorBytes);
        // The sector counts as FSInfo only if all three signatures match. Its free count is not
        // used, only its hint for the next free cluster, and that only if it is a valid cluster
        // number.
        if (info.leadSignature == kFsInfoLead && info.structSignature == kFsInfoStruct &&
            info.trailSignature == kFsInfoTrail) {
            if (ValidCluster(info.nextFree))
                nextFree_ = info.nextFree;
        } else {
            // With zero here MarkCountUnknown does nothing, so countUnknown_ stays false and Flush
            // never writes that sector.
            layout_.fsInfo = 0; // not one: left alone
        }
    }
    open_ = true;
    return {nullptr};
}

// Fetched and changed in part, so the signatures and reserved bytes stay as they were. Needs a
// nonzero layout_.fsInfo, which MarkCountUnknown tests before it sets the flag that lets Flush
// call this.
uint16_t Volume::WriteFsInfo(uint32_t freeCount) {
    uint16_t error;
    uint8_t* data = cache_.Fetch(layout_.fsInfo, SectorRole::FsInfo, error);
    if (data == nullptr)
        return error;
    FsInfoSector info;
    __builtin_memcpy(&info, data, kSectorBytes);
    info.freeCount = freeCount;
    info.nextFree = nextFree_;
    __builtin_memcpy(data, &info, kSectorBytes);
    return cache_.Store(layout_.fsInfo, SectorRole::FsInfo);
}

// Writes only on the first call after a flush; later ones return at once. If the run stops before
// the next Flush, FSInfo says that the count is unknown instead of giving a wrong one.
uint16_t Volume::MarkCountUnknown() {
    if (countUnknown_ || layout_.fsInfo == 0)
        return 0;
    if (uint16_t error = WriteFsInfo(kUnknownCount); error != 0)
        return error;
    // Set only after the write succeeded, so a failed one is tried again at the next call.
    countUnknown_ = true;
    return 0;
}

uint16_t Volume::Flush() {
    if (!open_)
        return 0;
    if (countUnknown_) {
        // The free count as the FAT has it: FSInfo is a hint that other systems trust.
        msdos::Result<uint32_t> free = CountFree();
        if (!free.Ok())
            return free.Error();
        if (uint16_t stored = WriteFsInfo(free.Value()); stored != 0)
            return stored;
        // Cleared last: if the count or the write fails, the next Flush does both again.
        countUnknown_ = false;
    }
    return cache_.FlushStore();
}

// Goes on past a handle that fails to close, so the others still get their entries written, and
// returns the first error.
uint16_t Volume::CloseAll() {
    uint16_t first = 0;
    for (uint8_t handle = 0; handle < kHandles; ++handle)
        if (handles_[handle].file != 0)
            if (msdos::Status closed = CloseHandle(handle); !closed.Ok() && first == 0)
                first = closed.Error();
    uint16_t flushed = Flush();
    return first != 0 ? first : flushed;
}

msdos::DriveFigures Volume::GetDriveFigures() {
    msdos::Result<uint32_t> free = CountFree();
    if (!free.Ok())
        return {msdos::kInvalidDriveSectors, 0, 0, 0};
    uint32_t clusterBytes = ClusterBytes();
    // The true figures are given if each fits 16 bits and a cluster is at most 32 KB.
    if (clusterBytes <= 32768 && layout_.clusterCount <= 65535)
        return {static_cast<uint16_t>(layout_.sectorsPerCluster), static_cast<uint16_t>(free.Value()),
                static_cast<uint16_t>(kSectorBytes), static_cast<uint16_t>(layout_.clusterCount)};
    // Computed in 64 bits, since 200000 clusters of 32768 bytes are already more than 32 bits
    // hold.
    return msdos::DriveFiguresFor(static_cast<uint64_t>(layout_.clusterCount) * clusterBytes,
                                 static_cast<uint64_t>(free.Value()) * clusterBytes);
}

} // namespace fat
