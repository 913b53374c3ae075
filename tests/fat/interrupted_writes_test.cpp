// A run stopped at any write: the volume a store left that refuses every write after the n-th, for
// every n over a writer of several clusters, is whole as fsck.fat sees it, at worst clusters that
// nothing points to and the size of the file being written.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "dosdiensten/dos_numbers.h"
#include "volume_image.h"

namespace {

using fattest::Image;
using fattest::Kind;
using fattest::OpenVolume;

// The writer: a directory, a file of several clusters written in pieces, a second file, the first
// renamed into the directory and the second erased. Every error is taken as it comes.
void Writer(fat::Volume& volume) {
    std::string block(3000, 'w');
    (void)volume.MakeDirectory("", "MAP");
    msdos::Result<uint8_t> first = volume.CreateFile("", "EERSTE.DAT", 0);
    for (int i = 0; i < 6 && first.Ok(); ++i)
        (void)volume.WriteHandle(first.Value(), block.data(), static_cast<uint16_t>(block.size()));
    msdos::Result<uint8_t> second = volume.CreateFile("", "TWEEDE.DAT", 0);
    if (second.Ok()) {
        (void)volume.WriteHandle(second.Value(), block.data(), 2000);
        (void)volume.CloseHandle(second.Value());
    }
    if (first.Ok())
        (void)volume.CloseHandle(first.Value());
    (void)volume.RenameFile("", "EERSTE.DAT", "MAP\\EERSTE.DAT");
    (void)volume.DeleteFile("", "TWEEDE.DAT");
    (void)volume.CloseAll();
}

// What fsck.fat may find after such a stop: lost clusters, the file being written longer than its
// size says, and a second FAT copy one entry behind the first, which is the one that holds. Every other line
// it writes about the volume is a finding that fails the test.
bool IsAllowed(const std::string& line) {
    for (const char* allowed : {"fsck.fat ", "Leaving filesystem unchanged", " files, ", "Reclaimed ",
                                "FATs differ but appear to be intact", "  Using first FAT", "/EERSTE.DAT",
                                "/TWEEDE.DAT", "  File size is ", "  Truncating file to "})
        if (line.find(allowed) != std::string::npos)
            return true;
    return line.empty();
}

class InterruptedWrites : public testing::TestWithParam<Kind> {};

INSTANTIATE_TEST_SUITE_P(Kinds, InterruptedWrites, testing::Values(Kind::Fat12Floppy, Kind::Fat16),
                         testnames::ByCaseName());

TEST_P(InterruptedWrites, LeaveAtWorstLostClusters) {
    Image image(GetParam());
    std::vector<uint8_t> pristine = image.Load();
    uint32_t total;
    {
        std::vector<uint8_t> bytes = pristine;
        OpenVolume open(bytes);
        ASSERT_TRUE(open.volume.Open(open.store).Ok());
        Writer(open.volume);
        total = open.store.writes;
        image.Save(bytes);
        ASSERT_EQ(image.Check(), "");
    }
    ASSERT_GT(total, 20u);
    for (uint32_t n = 0; n < total; ++n) {
        std::vector<uint8_t> bytes = pristine;
        OpenVolume open(bytes);
        open.store.writeLimit = n;
        ASSERT_TRUE(open.volume.Open(open.store).Ok());
        Writer(open.volume);
        image.Save(bytes);
        std::istringstream report(image.Check());
        for (std::string line; std::getline(report, line);)
            EXPECT_TRUE(IsAllowed(line)) << "after " << n << " writes: " << line;
    }
}

} // namespace
