#pragma once

// The volume tests' images: made by mkfs.fat in a scratch directory, held in memory while the
// volume works on them, written back for fsck.fat and mtools to look at.

#include <stdint.h>

#include <string>
#include <vector>

#include "dosdiensten/fat/block_store.h"
#include "dosdiensten/fat/volume.h"
#include "support/files.h"
#include "support/test_names.h"

namespace fattest {

enum class Kind { Fat12Floppy, Fat16, Fat32, Fat32Partitioned, Fat16Partitioned };
const char* KindName(Kind kind);
inline std::string CaseName(Kind kind) {
    return KindName(kind);
}
TEST_CASE_NAMES(Kind)

// The output of a shell command (its standard error too), and its exit status.
using Output = testfiles::ShellOutput;
using testfiles::RunShellCommand;

// A block store over bytes in memory that counts what passes and, when told to, refuses every
// write after the n-th, as a run stopped at that instant would leave the medium.
class CountingStore final : public fat::BlockStore {
public:
    explicit CountingStore(std::vector<uint8_t>& bytes) : bytes_(bytes) {}
    uint32_t SectorCount() const override { return static_cast<uint32_t>(bytes_.size() / fat::kSectorBytes); }
    uint16_t Read(uint32_t sector, uint8_t (&data)[fat::kSectorBytes]) override;
    uint16_t Write(uint32_t sector, const uint8_t (&data)[fat::kSectorBytes]) override;
    uint16_t Flush() override { return 0; }

    uint32_t reads = 0;
    uint32_t writes = 0;
    int64_t writeLimit = -1; // writes allowed; -1: all

private:
    std::vector<uint8_t>& bytes_;
};

// An image of one kind in a scratch directory.
class Image {
public:
    explicit Image(Kind kind, const std::string& mkfsOptions = "");
    const std::string& path() const { return path_; }
    // mtools' name of the volume: the file, with the partition's offset where there is one.
    std::string MtoolsImage() const;
    std::vector<uint8_t> Load() const;
    // The bytes written to the file: only the sectors that differ from what it is known to hold.
    void Save(const std::vector<uint8_t>& bytes) const;
    // fsck.fat -n's report; empty when it finds nothing.
    std::string Check() const;
    // An mtools command on the volume: "mdir -a", "mtype", "mattrib", "mcopy" with its arguments.
    Output Mtools(const std::string& command, const std::string& arguments) const;

private:
    Kind kind_;
    testfiles::ScratchDirectory scratch_;
    std::string path_;
    uint32_t offset_ = 0; // bytes before the volume
    mutable std::vector<uint8_t> held_; // what the file holds, when known; empty after mtools
};

// The volume opened on an image's bytes, for one test.
struct OpenVolume {
    explicit OpenVolume(std::vector<uint8_t>& bytes) : store(bytes) {}
    CountingStore store;
    fat::Volume volume;
};

} // namespace fattest
