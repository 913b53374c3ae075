#pragma once

// A FAT12, FAT16 or FAT32 volume on a block store, and the MS-DOS functions on it as MS-DOS does
// them: files by name and by handle, their attributes and times, the search, the directories and
// the drive's figures. Every answer is a DOS error number.
//
// Paths are given below the drive: the drive letter and its colon already taken off, with the
// drive's current directory in DOS form ("TEST\SUB", empty for the root) beside them. "." and ".."
// are taken as they stand in the path, ".." never above the root.
//
// Writes reach the medium in an order that keeps the volume whole at every instant: a cluster is
// marked in every FAT copy before anything points to it, an entry is marked free before its
// clusters are, so that a run stopped anywhere leaves at worst clusters that nothing points to, or
// a file being written that is shorter than its chain. The FAT copies are written one after the
// other, the first first, so that a stop between them leaves the second one entry behind, itself
// as whole as the first; FSInfo's free count says unknown from the first change after a flush
// until the next flush. Structures that cannot be right (a chain that loops, runs through a free
// cluster or leaves the volume, a file longer than its chain, a directory on a free cluster) give
// errors and are never written through: kSectorNotFound for a cluster beyond the volume,
// kDataError for the others.
//
// Nothing is allocated: the volume holds its cache, its handles and its open files in itself.
// The clusters of an open file that is erased (or cut by a create) stay its own until its last
// handle closes, so that no write of it can reach a cluster given to another file.

#include <stdint.h>

#include "dosdiensten/disk_rules/disk_figures.h"
#include "dosdiensten/disk_rules/dos_names.h"
#include "dosdiensten/fat/block_store.h"
#include "dosdiensten/fat/boot_sector.h"
#include "dosdiensten/fat/directory_entry.h"
#include "dosdiensten/fat/sector_cache.h"
#include "dosdiensten/fat/volume_events.h"
#include "dosdiensten/msdos.h"

namespace fat {

using DosName = msdos::DosName;

// What a search step found, for the result block of 4Eh and 4Fh.
struct FoundEntry {
    uint8_t attributes;
    uint32_t timeStamp; // time word low, date word high
    int32_t size;       // a larger file shows as 2147483647
    char name[13];      // "NAME.EXT", zero-terminated
};

// The continuation of a search, in 20 of the result block's 21 reserved bytes (the platform keeps
// the drive in the other).
struct [[gnu::packed]] SearchContinuation {
    uint8_t pattern[11];
    uint8_t mask;
    uint32_t directory; // its first cluster, 0 for the root
    uint32_t next;      // the entry to look at next
};
static_assert(sizeof(SearchContinuation) == 20);

// Where a directory entry lies: its sector and its slot there (0-15).
struct EntryPlace {
    uint32_t sector = 0;
    uint16_t slot = 0;
    bool operator==(const EntryPlace&) const = default;
};

class Volume {
public:
    static constexpr uint8_t kHandles = 20;
    static constexpr uint8_t kNoHandle = 0xFF;

    // Reads the partition table (when sector 0 is no boot sector), the boot sector and the FSInfo
    // sector: three sectors at most. partition is 1 to 4, or 0 for the first FAT partition of a
    // partitioned disk and for a disk without partitions.
    LayoutResult Open(BlockStore& store, uint8_t partition = 0);
    bool IsOpen() const { return open_; }
    const Layout& GetLayout() const { return layout_; }
    SectorCache& Cache() { return cache_; }
    // The packed time stamp (date high, time low) that new and changed entries take.
    void SetClock(uint32_t (*now)()) { now_ = now; }
    void Listen(const VolumeListener& listener) {
        listener_ = listener;
        cache_.Listen(listener);
    }

    // 3Ch: a handle of the volume (0 to 19). The attribute bits given, Archive added.
    msdos::Result<uint8_t> CreateFile(const char* cwd, const char* path, uint8_t attributes);
    // 3Dh, with the access code in the low three bits.
    msdos::Result<uint8_t> OpenFile(const char* cwd, const char* path, uint8_t access);
    // 3Eh: the entry brought up to date; the last handle of an erased file frees its clusters.
    msdos::Status CloseHandle(uint8_t handle);
    msdos::Result<uint16_t> ReadHandle(uint8_t handle, void* data, uint16_t count);        // 3Fh
    // 40h: the bytes at the position; as many as fit on the volume. 0 bytes cut or extend the
    // file to the position.
    msdos::Result<uint16_t> WriteHandle(uint8_t handle, const void* data, uint16_t count);
    msdos::Result<uint32_t> SeekHandle(uint8_t handle, uint8_t origin, uint32_t offset); // 42h, as MovePointer
    msdos::Result<uint32_t> GetFileTime(uint8_t handle);                                 // 5700h
    msdos::Status SetFileTime(uint8_t handle, uint32_t timeStamp);                       // 5701h

    msdos::Status DeleteFile(const char* cwd, const char* path);                          // 41h
    msdos::Status RenameFile(const char* cwd, const char* from, const char* to);          // 56h
    msdos::Result<uint8_t> GetAttributes(const char* cwd, const char* path);              // 4300h
    msdos::Status SetAttributes(const char* cwd, const char* path, uint16_t attributes);  // 4301h

    msdos::Status MakeDirectory(const char* cwd, const char* path);   // 39h
    msdos::Status RemoveDirectory(const char* cwd, const char* path); // 3Ah; 16 for cwd itself
    // 3Bh: the directory's DOS form below the root, for the caller to keep as the current one.
    msdos::Status ChangeDirectory(const char* cwd, const char* path, char (&directory)[msdos::kCurrentDirectorySize]);

    msdos::Status FindFirst(const char* cwd, const char* pattern, uint16_t mask, SearchContinuation& state,
                            FoundEntry& found);                               // 4Eh
    msdos::Status FindNext(SearchContinuation& state, FoundEntry& found);     // 4Fh

    // 36h: the volume's own figures where they fit the four words, else as a host drive's are
    // brought into them (at most 65535 clusters of 32 KiB). The FAT is counted once, then kept.
    msdos::DriveFigures GetDriveFigures();

    // The FSInfo sector brought up to date, and the store's own buffers to the medium.
    uint16_t Flush();
    // Every handle closed, then Flush: the end of a run.
    uint16_t CloseAll();

    // For the layout tool and the tests: a FAT entry as stored, masked to its width.
    msdos::Result<uint32_t> FatEntry(uint32_t cluster);
    uint32_t EndOfChain() const;
    bool IsEnd(uint32_t value) const;

private:
    struct OpenFileRecord {
        uint8_t users = 0;
        bool detached = false; // erased or cut while open: its entry stands for it no more
        bool timeSet = false;  // 5701h gave it a time
        EntryPlace place;
        uint32_t first = 0;
        uint32_t size = 0;
        uint32_t timeStamp = 0;
    };
    struct HandleRecord {
        uint8_t file = 0; // index + 1 in files_, 0: free
        uint8_t access = 0;
        bool written = false;
        uint32_t position = 0;
        uint32_t walkOrdinal = 0; // the cluster at that place in the chain, 0: none known
        uint32_t walkCluster = 0;
    };
    // An entry found by name, and the long-name entries that belong to it.
    struct Found {
        bool exists = false;
        DirectoryEntry entry{};
        EntryPlace place;
        uint32_t index = 0;
        uint32_t longNameFirst = 0; // == index when there are none
    };
    // A path walked up to its last component.
    struct Walked {
        uint32_t directory = 0; // holds the last component; 0 the root
        bool hasName = false;   // false: the path names the root
        bool trailing = false;  // the path ended in "\", "." or "..": it names a directory
        DosName name{};         // the last component
        char dosForm[128] = {}; // the whole path below the root, in DOS form
        uint32_t way[64] = {};  // the directories walked through, the root's 0 first
        uint8_t depth = 0;
        bool OnTheWay(uint32_t cluster) const {
            for (uint8_t i = 0; i < depth; ++i)
                if (way[i] == cluster)
                    return true;
            return cluster == directory;
        }
    };
    // The directory an entry of the walk's last component stands for; a directory that holds itself
    // or one of those above it is kDataError.
    msdos::Result<uint32_t> EnteredCluster(const Walked& walked, const DirectoryEntry& entry);

    // FAT
    bool ValidCluster(uint32_t cluster) const { return cluster >= 2 && cluster < layout_.clusterCount + 2; }
    // Every copy's entry set, each in one write where the entry lies in one sector. A FAT12 entry
    // across two sectors changes one half at a time, through values that harm nothing when a run
    // stops at them: the old value, the new one, a chain's end, or a free cluster held as a lost
    // one meanwhile (PlanAcross).
    uint16_t SetFatEntry(uint32_t cluster, uint32_t value);
    struct SpanPlan {
        bool possible = false;
        uint8_t stepCount = 0;
        uint8_t heldCount = 0;
        uint32_t steps[3] = {}; // the values the entry takes, the last the one asked for
        uint32_t held[2] = {};  // free clusters marked as ends while the steps are written
    };
    bool SpansSectors(uint32_t cluster) const;
    SpanPlan PlanAcross(uint32_t cluster, uint32_t old, uint32_t value);
    bool TryPlan(SpanPlan& plan, uint32_t cluster, uint32_t old, const uint32_t* steps, uint8_t count);
    bool Holdable(uint32_t cluster, uint32_t across);
    // Whether SetFatEntry can give the entry that value without a step that names a cluster in use;
    // always for an entry in one sector.
    bool CanSetAtOnce(uint32_t cluster, uint32_t value);
    uint16_t WriteFatEntry(uint32_t cluster, uint32_t value);
    msdos::Result<uint32_t> Next(uint32_t cluster); // the next cluster, or 0 at the chain's end
    // Marked as a chain's end; 0 when the volume is full. linkFrom: the cluster that will point to
    // it, which the new one must suit (CanSetAtOnce).
    msdos::Result<uint32_t> Allocate(uint32_t linkFrom = 0);
    uint16_t FreeChain(uint32_t first);
    msdos::Result<uint32_t> CountFree();
    uint16_t CheckChain(uint32_t first, uint32_t size);
    uint32_t SectorOf(uint32_t cluster) const { return layout_.dataStart + (cluster - 2) * layout_.sectorsPerCluster; }
    uint32_t ClusterBytes() const { return layout_.sectorsPerCluster * kSectorBytes; }
    uint16_t ZeroCluster(uint32_t cluster, SectorRole role);
    // The FSInfo sector with that free count and the next free cluster.
    uint16_t WriteFsInfo(uint32_t freeCount);
    // Before the first change of the FAT or a directory since the last flush: FSInfo says that its
    // free count is not known (fsck.fat and other systems then count), so that a run stopped before
    // the next flush leaves no count that is wrong, lost clusters included.
    uint16_t MarkCountUnknown();

    // Directories
    msdos::Result<bool> Slot(uint32_t directory, uint32_t index, EntryPlace& place);
    uint16_t ReadEntry(const EntryPlace& place, DirectoryEntry& entry);
    uint16_t WriteEntry(const EntryPlace& place, const DirectoryEntry& entry);
    msdos::Result<Found> FindName(uint32_t directory, const DosName& name);
    msdos::Result<EntryPlace> FreeSlot(uint32_t directory);
    uint16_t MarkFree(uint32_t directory, const Found& found);
    msdos::Result<Walked> Walk(const char* cwd, const char* path, bool wildcards);
    // A path walked and its last component looked up.
    struct Named {
        Walked walked;
        Found found; // not found for the root, nor for a missing name where one may be missing
    };
    // What a walk to the last component answers where functions differ, each an error or 0 where
    // the case is no error: a last component that is no DOS name (badName), a path that names the
    // root (root), a last component that is not there (missing; kFileNotFound stands for
    // kPathNotFound after a trailing "\").
    struct NameRules {
        uint16_t badName;
        uint16_t root;
        uint16_t missing;
    };
    static constexpr NameRules kExisting{msdos::kFileNotFound, msdos::kFileNotFound, msdos::kFileNotFound};
    msdos::Result<Named> FindNamed(const char* cwd, const char* path, NameRules rules);
    // The directory a found entry stands for: kPathNotFound for a missing name or a file.
    msdos::Result<uint32_t> NamedDirectory(const Named& named);
    msdos::Result<uint32_t> DirectoryCluster(const DirectoryEntry& entry);
    msdos::Status Step(SearchContinuation& state, FoundEntry& found, uint16_t none);
    bool IsRootCluster(uint32_t cluster) const { return cluster == 0; }

    // Files
    msdos::Result<uint8_t> NewHandle(const EntryPlace& place, const DirectoryEntry& entry, uint8_t access);
    HandleRecord* HandleOf(uint8_t handle);
    OpenFileRecord& FileOf(const HandleRecord& handle) { return files_[handle.file - 1]; }
    OpenFileRecord* OpenRecordAt(const EntryPlace& place);
    msdos::Result<uint32_t> ClusterAt(HandleRecord& handle, uint32_t ordinal, bool grow);
    uint16_t UpdateEntry(OpenFileRecord& file);
    uint16_t SetLength(HandleRecord& handle, uint32_t length);
    msdos::Result<uint16_t> WriteBytes(HandleRecord& handle, const uint8_t* data, uint32_t count);
    void ForgetWalks(const OpenFileRecord& file);
    uint16_t ReleaseChain(const EntryPlace& place, uint32_t first);
    uint32_t Now() const { return now_ != nullptr ? now_() : kFirstDay; }

    static constexpr uint32_t kFirstDay = 0x00210000; // 1980-01-01 00:00:00

    bool open_ = false;
    Layout layout_{};
    BlockStore* store_ = nullptr;
    uint32_t (*now_)() = nullptr;
    VolumeListener listener_{};
    uint32_t nextFree_ = 2;
    bool freeKnown_ = false;
    uint32_t freeCount_ = 0;
    bool countUnknown_ = false; // FSInfo's free count marked unknown on the medium, until the next flush
    // The last cluster a directory walk reached: sequential steps cost one FAT entry each.
    uint32_t memoDirectory_ = 0, memoOrdinal_ = 0, memoCluster_ = 0;
    OpenFileRecord files_[kHandles];
    HandleRecord handles_[kHandles];
    SectorCache cache_;
};

} // namespace fat
