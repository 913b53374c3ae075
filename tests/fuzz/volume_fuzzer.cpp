// Mutated FAT images through the volume: opened (or refused), every entry of every directory found
// and its file read, then a file written, renamed and erased and a directory made and removed.
// Nothing may crash or hang, every failure is an error of the functions or a critical error, and
// no write may land outside the FAT, the root directory and the clusters: the boot sector and the
// partition table are never written.
//
// An input is the start of its volume: the store is as large as the boot sector at sector 0 says
// (at most 64 MiB), its sectors past the input zero until written. So a seed of a few KiB can be a
// FAT16 or FAT32 volume of the clusters those types need.
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <map>
#include <vector>

#include "dosdiensten/fat/block_store.h"
#include "dosdiensten/fat/volume.h"
#include "fuzz_check.h"

namespace {

constexpr uint32_t kMostSectors = 64u << 20 >> 9;

class CheckedStore final : public fat::BlockStore {
public:
    explicit CheckedStore(const std::vector<uint8_t>& bytes) : bytes_(bytes) {
        uint32_t given = static_cast<uint32_t>(bytes_.size() / fat::kSectorBytes);
        uint32_t claimed = 0;
        if (bytes_.size() >= 36) {
            claimed = bytes_[19] | bytes_[20] << 8;
            if (claimed == 0)
                claimed = bytes_[32] | bytes_[33] << 8 | bytes_[34] << 16 | static_cast<uint32_t>(bytes_[35]) << 24;
        }
        sectors_ = claimed > given ? (claimed < kMostSectors ? claimed : kMostSectors) : given;
    }
    uint32_t SectorCount() const override { return sectors_; }
    uint16_t Read(uint32_t sector, uint8_t (&data)[fat::kSectorBytes]) override {
        FUZZ_CHECK(sector < SectorCount(), "read of sector %u of %u", sector, SectorCount());
        if (static_cast<size_t>(sector) * fat::kSectorBytes < bytes_.size())
            memcpy(data, &bytes_[static_cast<size_t>(sector) * fat::kSectorBytes], fat::kSectorBytes);
        else if (auto written = beyond_.find(sector); written != beyond_.end())
            memcpy(data, written->second.data(), fat::kSectorBytes);
        else
            memset(data, 0, fat::kSectorBytes);
        return 0;
    }
    uint16_t Write(uint32_t sector, const uint8_t (&data)[fat::kSectorBytes]) override {
        FUZZ_CHECK(sector < SectorCount(), "write of sector %u of %u", sector, SectorCount());
        FUZZ_CHECK(layout != nullptr, "a write before the volume was opened");
        bool fsInfo = layout->fsInfo != 0 && sector == layout->fsInfo;
        FUZZ_CHECK(fsInfo || (sector >= layout->fatStart && sector < layout->volumeStart + layout->volumeSectors),
                   "write of sector %u outside the FAT and the data (FAT at %u)", sector, layout->fatStart);
        if (static_cast<size_t>(sector) * fat::kSectorBytes < bytes_.size())
            memcpy(&bytes_[static_cast<size_t>(sector) * fat::kSectorBytes], data, fat::kSectorBytes);
        else
            beyond_[sector].assign(data, data + fat::kSectorBytes);
        return 0;
    }
    uint16_t Flush() override { return 0; }

    const fat::Layout* layout = nullptr;

private:
    std::vector<uint8_t> bytes_;
    std::map<uint32_t, std::vector<uint8_t>> beyond_;
    uint32_t sectors_;
};

// What a failing call may answer on a damaged volume: an error of the functions, or a critical
// error of a structure that cannot be right. A general failure would be the volume at odds with
// itself.
void CheckError(uint16_t error, const char* call) {
    bool known = error == msdos::kFileNotFound || error == msdos::kPathNotFound ||
                 error == msdos::kTooManyOpenFiles || error == msdos::kAccessDenied ||
                 error == msdos::kInvalidHandle || error == msdos::kIsCurrentDirectory ||
                 error == msdos::kNoMoreFiles || error == msdos::kDataError || error == msdos::kSectorNotFound;
    FUZZ_CHECK(known, "%s gave error %u", call, error);
}

template <class T> T Checked(T outcome, const char* call) {
    if (!outcome.Ok())
        CheckError(outcome.Error(), call);
    return outcome;
}

fat::Volume volume; // 512 KiB of cache: not on the stack

void ReadAll(const char* path) {
    msdos::Result<uint8_t> handle = Checked(volume.OpenFile("", path, msdos::kReadAccess), "3Dh");
    if (!handle.Ok())
        return;
    static uint8_t buffer[8192];
    for (int i = 0; i < 64; ++i) {
        msdos::Result<uint16_t> got = Checked(volume.ReadHandle(handle.Value(), buffer, sizeof buffer), "3Fh");
        if (!got.Ok() || got.Value() == 0)
            break;
    }
    (void)Checked(volume.CloseHandle(handle.Value()), "3Eh");
}

// The entries seen in all, at most: directories that share their subdirectories make a tree that
// grows with each level, which is the walk's cost, not the volume's.
constexpr int kMostEntriesSeen = 2000;
int entriesSeen = 0;

// The entries of a directory (path with its trailing "\" or empty for the root), one level down.
void Walk(const char* directory, int depth) {
    char pattern[80];
    snprintf(pattern, sizeof pattern, "%s*.*", directory);
    fat::SearchContinuation state;
    fat::FoundEntry found;
    int steps = 0;
    msdos::Status step = Checked(volume.FindFirst("", pattern, Hidden | SystemFile | Directory, state, found), "4Eh");
    for (; step.Ok() && steps < 200 && entriesSeen < kMostEntriesSeen;
         step = Checked(volume.FindNext(state, found), "4Fh"), ++steps, ++entriesSeen) {
        if (found.name[0] == '.')
            continue;
        char path[80];
        snprintf(path, sizeof path, "%s%s", directory, found.name);
        (void)Checked(volume.GetAttributes("", path), "4300h");
        if ((found.attributes & Directory) != 0) {
            if (depth < 3) {
                char below[80];
                snprintf(below, sizeof below, "%s\\", path);
                Walk(below, depth + 1);
            }
        } else {
            ReadAll(path);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (4u << 20))
        return 0;
    std::vector<uint8_t> bytes(data, data + size);
    bytes.resize((size + fat::kSectorBytes - 1) / fat::kSectorBytes * fat::kSectorBytes);
    CheckedStore store(bytes);
    if (!volume.Open(store).Ok())
        return 0;
    store.layout = &volume.GetLayout();
    entriesSeen = 0;
    Walk("", 0);
    (void)volume.GetDriveFigures();

    static uint8_t block[5000];
    memset(block, 'x', sizeof block);
    msdos::Result<uint8_t> handle = Checked(volume.CreateFile("", "NIEUW.DAT", 0), "3Ch");
    if (handle.Ok()) {
        for (int i = 0; i < 4; ++i)
            (void)Checked(volume.WriteHandle(handle.Value(), block, sizeof block), "40h");
        (void)volume.SeekHandle(handle.Value(), 0, 100);
        (void)Checked(volume.WriteHandle(handle.Value(), block, 0), "40h");
    }
    (void)Checked(volume.MakeDirectory("", "MAP"), "39h");
    (void)Checked(volume.RenameFile("", "NIEUW.DAT", "MAP\\NIEUW.DAT"), "56h");
    (void)Checked(volume.DeleteFile("", "MAP\\NIEUW.DAT"), "41h");
    (void)Checked(volume.RemoveDirectory("", "MAP"), "3Ah");
    if (uint16_t closed = volume.CloseAll(); closed != 0)
        CheckError(closed, "the end");
    return 0;
}
