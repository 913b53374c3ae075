// Mutated FAT images through the volume: opened (or refused), every entry of every directory found
// and its file read, then a file written, renamed and erased and a directory made and removed.
// Nothing may crash or hang, and no write may land outside the FAT, the root directory and the
// clusters: the boot sector and the partition table are never written.
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <vector>

#include "dosdiensten/fat/block_store.h"
#include "dosdiensten/fat/volume.h"
#include "fuzz_check.h"

namespace {

class CheckedStore final : public fat::BlockStore {
public:
    explicit CheckedStore(std::vector<uint8_t>& bytes) : bytes_(bytes) {}
    uint32_t SectorCount() const override { return static_cast<uint32_t>(bytes_.size() / fat::kSectorBytes); }
    uint16_t Read(uint32_t sector, uint8_t (&data)[fat::kSectorBytes]) override {
        FUZZ_CHECK(sector < SectorCount(), "read of sector %u of %u", sector, SectorCount());
        memcpy(data, &bytes_[static_cast<size_t>(sector) * fat::kSectorBytes], fat::kSectorBytes);
        return 0;
    }
    uint16_t Write(uint32_t sector, const uint8_t (&data)[fat::kSectorBytes]) override {
        FUZZ_CHECK(sector < SectorCount(), "write of sector %u of %u", sector, SectorCount());
        FUZZ_CHECK(layout != nullptr, "a write before the volume was opened");
        bool fsInfo = layout->fsInfo != 0 && sector == layout->fsInfo;
        FUZZ_CHECK(fsInfo || (sector >= layout->fatStart && sector < layout->volumeStart + layout->volumeSectors),
                   "write of sector %u outside the FAT and the data (FAT at %u)", sector, layout->fatStart);
        memcpy(&bytes_[static_cast<size_t>(sector) * fat::kSectorBytes], data, fat::kSectorBytes);
        return 0;
    }
    uint16_t Flush() override { return 0; }

    const fat::Layout* layout = nullptr;

private:
    std::vector<uint8_t>& bytes_;
};

fat::Volume volume; // 512 KiB of cache: not on the stack

void ReadAll(const char* path) {
    msdos::Result<uint8_t> handle = volume.OpenFile("", path, msdos::kReadAccess);
    if (!handle.Ok())
        return;
    static uint8_t buffer[8192];
    for (int i = 0; i < 64; ++i) {
        msdos::Result<uint16_t> got = volume.ReadHandle(handle.Value(), buffer, sizeof buffer);
        if (!got.Ok() || got.Value() == 0)
            break;
    }
    (void)volume.CloseHandle(handle.Value());
}

// The entries of a directory (path with its trailing "\" or empty for the root), one level down.
void Walk(const char* directory, int depth) {
    char pattern[80];
    snprintf(pattern, sizeof pattern, "%s*.*", directory);
    fat::SearchContinuation state;
    fat::FoundEntry found;
    int steps = 0;
    for (msdos::Status step = volume.FindFirst("", pattern, Hidden | SystemFile | Directory, state, found);
         step.Ok() && steps < 200; step = volume.FindNext(state, found), ++steps) {
        if (found.name[0] == '.')
            continue;
        char path[80];
        snprintf(path, sizeof path, "%s%s", directory, found.name);
        (void)volume.GetAttributes("", path);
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
    Walk("", 0);
    (void)volume.GetDriveFigures();

    static uint8_t block[5000];
    memset(block, 'x', sizeof block);
    msdos::Result<uint8_t> handle = volume.CreateFile("", "NIEUW.DAT", 0);
    if (handle.Ok()) {
        for (int i = 0; i < 4; ++i)
            (void)volume.WriteHandle(handle.Value(), block, sizeof block);
        (void)volume.SeekHandle(handle.Value(), 0, 100);
        (void)volume.WriteHandle(handle.Value(), block, 0);
    }
    (void)volume.MakeDirectory("", "MAP");
    (void)volume.RenameFile("", "NIEUW.DAT", "MAP\\NIEUW.DAT");
    (void)volume.DeleteFile("", "MAP\\NIEUW.DAT");
    (void)volume.RemoveDirectory("", "MAP");
    (void)volume.CloseAll();
    return 0;
}
