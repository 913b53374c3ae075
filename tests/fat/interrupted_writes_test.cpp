// A run stopped at any write: the volume a store left that refuses every write after the n-th, for
// every n over a writer of several clusters, is whole as fsck.fat sees it, at worst clusters that
// nothing points to and the size of the file being written.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "dosdiensten/dos_numbers.h"
#include "fat_chains.h"
#include "volume_image.h"

namespace {

using fattest::Image;
using fattest::Kind;
using fattest::OpenVolume;

// The writer: a directory, a file of several clusters written in pieces, a second file, the first
// renamed into the directory and the second erased; then the directory grown past its first
// cluster, the file cut short and made anew, and a directory made and removed. Every error is
// taken as it comes.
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
    for (int i = 0; i < 16; ++i) {
        char name[16];
        snprintf(name, sizeof name, "MAP\\L%02d.DAT", i);
        if (msdos::Result<uint8_t> empty = volume.CreateFile("", name, 0); empty.Ok())
            (void)volume.CloseHandle(empty.Value());
    }
    if (msdos::Result<uint8_t> cut = volume.OpenFile("", "MAP\\EERSTE.DAT", msdos::kReadWriteAccess); cut.Ok()) {
        (void)volume.SeekHandle(cut.Value(), msdos::kFromStart, 4000);
        (void)volume.WriteHandle(cut.Value(), block.data(), 0);
        (void)volume.CloseHandle(cut.Value());
    }
    if (msdos::Result<uint8_t> anew = volume.CreateFile("", "MAP\\EERSTE.DAT", 0); anew.Ok()) {
        (void)volume.WriteHandle(anew.Value(), block.data(), 1000);
        (void)volume.CloseHandle(anew.Value());
    }
    (void)volume.MakeDirectory("", "LEEG");
    (void)volume.RemoveDirectory("", "LEEG");
    (void)volume.CloseAll();
}

// What fsck.fat may find after such a stop: lost clusters, a file being written longer than its
// size says, and an FSInfo free count marked unknown. Every other line it writes about the volume
// is a finding that fails the test.
bool IsAllowed(const std::string& line) {
    for (const char* allowed : {"fsck.fat ", "Leaving filesystem unchanged", " files, ", "Reclaimed ",
                                "/EERSTE.DAT", "/TWEEDE.DAT", "/LANG.DAT", "  File size is ", "  Truncating file to ",
                                "Free cluster summary uninitialized"})
        if (line.find(allowed) != std::string::npos)
            return true;
    return line.empty();
}

// The two FAT copies are separate sectors: a stop between their writes leaves the second one entry
// behind, and fsck.fat says so and uses the first. That one line is allowed only where the copies
// differ in that one entry, and where fsck.fat finds no more with the second copy taken instead.
bool IsCopiesDiffer(const std::string& line) {
    return line == "FATs differ but appear to be intact." || line == "  Using first FAT.";
}

// The findings of fsck.fat on the bytes that are not allowed, one a line.
std::string Findings(const Image& image, const std::vector<uint8_t>& bytes, bool copiesDiffer) {
    image.Save(bytes);
    std::istringstream report(image.Check());
    std::string findings;
    for (std::string line; std::getline(report, line);)
        if (!IsAllowed(line) && !(copiesDiffer && IsCopiesDiffer(line)))
            findings += line + "\n";
    return findings;
}

// The writer run once whole, which must leave a volume fsck.fat passes, then stopped after each of
// its writes: both FAT copies and fsck.fat's findings checked after every stop. The number of stops
// that fell between the writes of the two copies.
void CheckEveryStop(const Image& image, void (*writer)(fat::Volume&)) {
    std::vector<uint8_t> pristine = image.Load();
    uint32_t total;
    fat::Layout layout;
    {
        std::vector<uint8_t> bytes = pristine;
        OpenVolume open(bytes);
        ASSERT_TRUE(open.volume.Open(open.store).Ok());
        layout = open.volume.GetLayout();
        writer(open.volume);
        total = open.store.writes;
        image.Save(bytes);
        ASSERT_EQ(image.Check(), "");
        for (uint32_t copy = 0; copy < 2; ++copy)
            ASSERT_EQ(fattest::ChainFaults(bytes, layout, copy), "");
    }
    ASSERT_EQ(layout.fatCount, 2u);
    ASSERT_GT(total, 10u);
    uint32_t stopsBetweenCopies = 0;
    for (uint32_t n = 0; n <= total; ++n) {
        std::vector<uint8_t> bytes = pristine;
        {
            OpenVolume open(bytes);
            open.store.writeLimit = n;
            ASSERT_TRUE(open.volume.Open(open.store).Ok());
            writer(open.volume);
        }
        std::vector<uint32_t> differing = fattest::DifferingEntries(bytes, layout, 1);
        EXPECT_LE(differing.size(), 1u) << "after " << n << " writes";
        EXPECT_EQ(Findings(image, bytes, differing.size() == 1), "") << "after " << n << " writes";
        for (uint32_t copy = 0; copy < 2; ++copy)
            EXPECT_EQ(fattest::ChainFaults(bytes, layout, copy), "") << "after " << n << " writes";
        if (!differing.empty()) {
            ++stopsBetweenCopies;
            EXPECT_EQ(Findings(image, fattest::WithCopyFirst(bytes, layout, 1), false), "")
                << "after " << n << " writes, with the second FAT copy";
        }
    }
    EXPECT_GT(stopsBetweenCopies, 0u); // the case that needs the second copy checked does come up
}

class InterruptedWrites : public testing::TestWithParam<Kind> {};

INSTANTIATE_TEST_SUITE_P(Kinds, InterruptedWrites, testing::Values(Kind::Fat12Floppy, Kind::Fat16, Kind::Fat32),
                         testnames::ByCaseName());

TEST_P(InterruptedWrites, LeaveAtWorstLostClusters) {
    Image image(GetParam(), "-s 1"); // clusters of one sector: a directory of 16 entries grows
    CheckEveryStop(image, Writer);
}

// On a floppy the FAT12 entries of clusters 341 and 682 lie across two FAT sectors, and a file that
// mcopy wrote from cluster 2 passes both. Each change of such an entry is two writes; stopped
// between them, the entry holds half of each value, which must never name a cluster in use.
struct AcrossCase {
    const char* name;
    uint32_t clusters; // of the file LANG.DAT
    void (*writer)(fat::Volume&);
};

void Erase(fat::Volume& volume) {
    (void)volume.DeleteFile("", "LANG.DAT");
    (void)volume.CloseAll();
}

// Cut to end at cluster 341, whose entry then becomes a chain's end.
void CutAtTheSpan(fat::Volume& volume) {
    msdos::Result<uint8_t> handle = volume.OpenFile("", "LANG.DAT", msdos::kReadWriteAccess);
    if (handle.Ok()) {
        (void)volume.SeekHandle(handle.Value(), msdos::kFromStart, 340 * 512);
        (void)volume.WriteHandle(handle.Value(), "", 0);
    }
    (void)volume.CloseAll();
}

// A file that ends at cluster 341, made longer: its entry then points to the next cluster.
void GrowFromTheSpan(fat::Volume& volume) {
    std::string block(3000, 'g');
    msdos::Result<uint8_t> handle = volume.OpenFile("", "LANG.DAT", msdos::kReadWriteAccess);
    if (handle.Ok()) {
        (void)volume.SeekHandle(handle.Value(), msdos::kFromEnd, 0);
        (void)volume.WriteHandle(handle.Value(), block.data(), static_cast<uint16_t>(block.size()));
    }
    (void)volume.CloseAll();
}

TEST(InterruptedWrites, EntriesAcrossTwoFatSectors) {
    const AcrossCase cases[] = {
        {"an erase", 700, Erase},
        {"a cut", 700, CutAtTheSpan},
        {"a longer file", 340, GrowFromTheSpan},
    };
    for (const AcrossCase& c : cases) {
        SCOPED_TRACE(c.name);
        Image image(Kind::Fat12Floppy);
        testfiles::ScratchDirectory scratch;
        testfiles::WriteFile(scratch / "lang.dat", std::string(c.clusters * 512, 'l'));
        ASSERT_EQ(image.Mtools("mcopy", scratch / "lang.dat ::LANG.DAT").status, 0);
        std::vector<uint8_t> bytes = image.Load();
        OpenVolume open(bytes);
        ASSERT_TRUE(open.volume.Open(open.store).Ok());
        ASSERT_EQ(open.volume.FatEntry(341).Value(), c.clusters > 340 ? 342u : open.volume.EndOfChain());
        CheckEveryStop(image, c.writer);
    }
}

} // namespace
