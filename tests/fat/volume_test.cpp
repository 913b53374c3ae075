// The volume's MS-DOS functions on images that mkfs.fat made, checked by fsck.fat and mtools.
#include "dosdiensten/fat/volume.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dosdiensten/dos_numbers.h"
#include "volume_image.h"

namespace {

using fattest::Image;
using fattest::Kind;
using fattest::OpenVolume;

// The bytes run from seed to seed + 22 and repeat every 23: with 'a' they begin a, h, o, v, f. As
// 512 is no multiple of 23, neighbouring sectors differ, and a sector that is swapped or written
// twice shows up in the comparison.
std::string Pattern(size_t size, char seed) {
    std::string text(size, ' ');
    for (size_t i = 0; i < size; ++i)
        text[i] = static_cast<char>(seed + i * 7 % 23);
    return text;
}

// Creates NAME (in the current directory cwd) with the content, in writes of at most 4000 bytes.
void WriteWhole(fat::Volume& volume, const char* cwd, const char* name, const std::string& content) {
    // An ASSERT that fails here leaves only this function; the calling test runs on with the
    // failure recorded. Empty content makes no write at all and leaves a file of length 0.
    msdos::Result<uint8_t> handle = volume.CreateFile(cwd, name, 0);
    ASSERT_TRUE(handle.Ok()) << handle.Error();
    // 4000 is no multiple of 512, so writes begin and end inside sectors. 70000 bytes take
    // seventeen full writes and one of 2000.
    for (size_t at = 0; at < content.size(); at += 4000) {
        uint16_t count = static_cast<uint16_t>(std::min<size_t>(4000, content.size() - at));
        msdos::Result<uint16_t> written = volume.WriteHandle(handle.Value(), content.data() + at, count);
        ASSERT_TRUE(written.Ok()) << written.Error();
        // A full disk gives success with a smaller count, so Ok alone does not prove that
        // everything was written.
        ASSERT_EQ(written.Value(), count);
    }
    ASSERT_TRUE(volume.CloseHandle(handle.Value()).Ok());
}

// The search position lives in state, which FindFirst fills and each FindNext moves on. The loop
// ends at any error, not just at the end of the entries, so a missing directory gives an empty
// list too; tests that need the error itself call FindFirst directly.
std::vector<std::string> Listing(fat::Volume& volume, const char* cwd, const char* pattern, uint16_t mask) {
    std::vector<std::string> names;
    fat::SearchContinuation state;
    fat::FoundEntry found;
    for (msdos::Status step = volume.FindFirst(cwd, pattern, mask, state, found); step.Ok();
         step = volume.FindNext(state, found))
        names.push_back(found.name);
    return names;
}

// The framework builds a new fixture for each test and kind, so every test starts from a freshly
// made volume and may change it freely.
class VolumeOnImage : public testing::TestWithParam<Kind> {
protected:
    Image image{GetParam()};
};

INSTANTIATE_TEST_SUITE_P(Kinds, VolumeOnImage,
                         testing::Values(Kind::Fat12Floppy, Kind::Fat16, Kind::Fat32, Kind::Fat32Partitioned,
                                         Kind::Fat16Partitioned),
                         testnames::ByCaseName());

TEST_P(VolumeOnImage, OpeningReadsAFewSectorsAndFindsTheType) {
    std::vector<uint8_t> bytes = image.Load();
    OpenVolume open(bytes);
    ASSERT_TRUE(open.volume.Open(open.store).Ok());
    // The counter adds up everything since the store was made, so it is looked at before any other
    // call can read. On a partitioned image the limit has to cover the partition table as well as
    // the volume's boot sector.
    EXPECT_LE(open.store.reads, 3u);
    fat::FatType expected = GetParam() == Kind::Fat12Floppy                                  ? fat::FatType::Fat12
                            : GetParam() == Kind::Fat16 || GetParam() == Kind::Fat16Partitioned ? fat::FatType::Fat16
                                                                                               : fat::FatType::Fat32;
    EXPECT_EQ(open.volume.GetLayout().type, expected);
}

TEST_P(VolumeOnImage, FilesWrittenAreWhatTheToolsRead) {
    std::vector<uint8_t> bytes = image.Load();
    OpenVolume open(bytes);
    ASSERT_TRUE(open.volume.Open(open.store).Ok());
    // 70000 is also more than a 16-bit length can hold, and at 512 bytes per cluster it makes a
    // chain of 137 clusters.
    std::string big = Pattern(70000, 'a'); // many clusters, writes across sector and cluster ends
    WriteWhole(open.volume, "", "GROOT.DAT", big);
    ASSERT_TRUE(open.volume.MakeDirectory("", "SUB").Ok());
    WriteWhole(open.volume, "SUB", "KLEIN.TXT", "hallo");
    // The read-only bit is set after the file is written and closed, since opening it for writing
    // would then be refused. The path is given from the root here, while the file was made with
    // SUB as the current directory.
    ASSERT_TRUE(open.volume.SetAttributes("", "SUB\\KLEIN.TXT", ReadOnly | Hidden).Ok());
    // The bytes go to the file only after CloseAll has succeeded, so the tools look at a volume
    // with no file still open.
    ASSERT_EQ(open.volume.CloseAll(), 0);
    image.Save(bytes);

    EXPECT_EQ(image.Check(), "");
    EXPECT_EQ(image.Mtools("mtype", "::GROOT.DAT").text, big);
    EXPECT_EQ(image.Mtools("mtype", "::SUB/KLEIN.TXT").text, "hallo");
    std::string attributes = image.Mtools("mattrib", "::SUB/KLEIN.TXT").text;
    // Neither R nor H occurs in SUB/KLEIN.TXT, so a hit can't come from the path that mattrib
    // prints beside the flags.
    EXPECT_NE(attributes.find("R"), std::string::npos) << attributes;
    EXPECT_NE(attributes.find("H"), std::string::npos) << attributes;
    std::string listing = image.Mtools("mdir", "-a ::SUB").text;
    EXPECT_NE(listing.find("KLEIN    TXT"), std::string::npos) << listing;
}

TEST_P(VolumeOnImage, ReadsBackWhatOthersWrote) {
    testfiles::ScratchDirectory scratch;
    std::string content = Pattern(20000, 'A');
    testfiles::WriteFile(scratch / "los.bin", content);
    // mcopy has to run before Load: the volume works on the bytes in memory and would not see a
    // later change to the file.
    ASSERT_EQ(image.Mtools("mcopy", scratch / "los.bin ::LOS.BIN").status, 0);
    std::vector<uint8_t> bytes = image.Load();
    OpenVolume open(bytes);
    ASSERT_TRUE(open.volume.Open(open.store).Ok());
    // The name is given in small letters, though the entry holds LOS.BIN: the volume must compare
    // without regard to case.
    msdos::Result<uint8_t> handle = open.volume.OpenFile("", "los.bin", msdos::kReadAccess);
    ASSERT_TRUE(handle.Ok()) << handle.Error();
    std::string back(content.size() + 10, 0);
    size_t at = 0;
    // Reads six times 3000 bytes, then the last 2000; a count of 0 with success marks the end of
    // the file. Since 3000 is no multiple of 512, most reads start inside a sector.
    for (;;) {
        msdos::Result<uint16_t> got = open.volume.ReadHandle(handle.Value(), back.data() + at, 3000);
        ASSERT_TRUE(got.Ok());
        if (got.Value() == 0)
            break;
        at += got.Value();
    }
    back.resize(at);
    EXPECT_EQ(back, content);
    // Method 2 counts from the end of the file: 20000 - 5 gives position 19995. The read after it
    // asks for 8 bytes and gets the 5 that are left, which is no error.
    EXPECT_EQ(open.volume.SeekHandle(handle.Value(), 2, -5).Value(), content.size() - 5);
    char tail[8] = {};
    EXPECT_EQ(open.volume.ReadHandle(handle.Value(), tail, 8).Value(), 5);
    EXPECT_EQ(std::string(tail, 5), content.substr(content.size() - 5));
}

TEST_P(VolumeOnImage, DirectoriesAsDosMakesAndRemovesThem) {
    std::vector<uint8_t> bytes = image.Load();
    OpenVolume open(bytes);
    fat::Volume& volume = open.volume;
    ASSERT_TRUE(volume.Open(open.store).Ok());
    // The small letters and the trailing blank do not count: the entry becomes TEST, so making
    // TEST again is refused. The same spelling removes it further on.
    ASSERT_TRUE(volume.MakeDirectory("", "Test ").Ok());
    EXPECT_EQ(volume.MakeDirectory("", "TEST").Error(), msdos::kAccessDenied);
    EXPECT_EQ(volume.MakeDirectory("", "NIET\\DA").Error(), msdos::kPathNotFound);
    char current[64];
    // The new current directory comes back without a leading backslash, and the root is the empty
    // string. Later calls take it as their cwd, so the volume itself need not remember one.
    ASSERT_TRUE(volume.ChangeDirectory("", "test", current).Ok());
    EXPECT_STREQ(current, "TEST");
    // A new directory holds just its two dot entries. They are directories, so a search without
    // the Directory bit finds nothing.
    EXPECT_EQ(Listing(volume, current, "*.*", Directory), (std::vector<std::string>{".", ".."}));
    EXPECT_TRUE(Listing(volume, current, "*.*", 0).empty());
    WriteWhole(volume, current, "BESTAND.DAT", "x");
    EXPECT_EQ(volume.RemoveDirectory("", "TEST").Error(), msdos::kAccessDenied); // not empty
    ASSERT_TRUE(volume.DeleteFile(current, "BESTAND.DAT").Ok());
    // The path starts at the root although the current directory is TEST itself. The directory is
    // empty by now, so its being current is the one reason left to refuse.
    EXPECT_EQ(volume.RemoveDirectory(current, "\\TEST").Error(), msdos::kIsCurrentDirectory);
    // The same buffer is both the directory to start from and the place for the result, so
    // ChangeDirectory must not overwrite it before the path has been walked.
    ASSERT_TRUE(volume.ChangeDirectory(current, "..", current).Ok());
    EXPECT_STREQ(current, "");
    EXPECT_TRUE(volume.RemoveDirectory("", "Test ").Ok());
    EXPECT_EQ(volume.RemoveDirectory("", "TEST").Error(), msdos::kPathNotFound);
    ASSERT_EQ(volume.CloseAll(), 0);
    image.Save(bytes);
    EXPECT_EQ(image.Check(), "");
    EXPECT_EQ(image.Mtools("mdir", "-a ::TEST").status, 1);
}

TEST_P(VolumeOnImage, SearchGivesDiskOrderAndANewEntryTakesTheFirstFreeSlot) {
    testfiles::ScratchDirectory scratch;
    // The files go in as c, a, b, so a listing in alphabetical order would fail the comparisons
    // below.
    for (const char* name : {"c.txt", "a.txt", "b.txt"}) {
        testfiles::WriteFile(scratch / name, name);
        ASSERT_EQ(image.Mtools("mcopy", scratch / name + " ::").status, 0);
    }
    ASSERT_EQ(image.Mtools("mattrib", "+h ::b.txt").status, 0);
    std::vector<uint8_t> bytes = image.Load();
    OpenVolume open(bytes);
    fat::Volume& volume = open.volume;
    ASSERT_TRUE(volume.Open(open.store).Ok());
    EXPECT_EQ(Listing(volume, "", "*.*", 0), (std::vector<std::string>{"C.TXT", "A.TXT"}));
    // The mask adds to what is found: with Hidden the ordinary files stay in the list and B.TXT
    // joins them in its place on the disk.
    EXPECT_EQ(Listing(volume, "", "*.*", Hidden), (std::vector<std::string>{"C.TXT", "A.TXT", "B.TXT"}));
    // C.TXT was the first entry. NIEUW.TXT takes over its slot and so comes before A.TXT, though
    // it was made last.
    ASSERT_TRUE(volume.DeleteFile("", "C.TXT").Ok());
    WriteWhole(volume, "", "NIEUW.TXT", "n");
    EXPECT_EQ(Listing(volume, "", "*.*", 0), (std::vector<std::string>{"NIEUW.TXT", "A.TXT"}));
    EXPECT_EQ(Listing(volume, "", "A.TXT", 0), (std::vector<std::string>{"A.TXT"}));
    fat::SearchContinuation state;
    fat::FoundEntry found;
    // Three ways to find nothing, with three errors: a full name that is missing, a pattern that
    // matches nothing, and a directory that is not there.
    EXPECT_EQ(volume.FindFirst("", "GEEN.TXT", 0, state, found).Error(), msdos::kFileNotFound);
    EXPECT_EQ(volume.FindFirst("", "*.BAK", 0, state, found).Error(), msdos::kNoMoreFiles);
    EXPECT_EQ(volume.FindFirst("", "NIET\\*.*", 0, state, found).Error(), msdos::kPathNotFound);
    ASSERT_EQ(volume.CloseAll(), 0);
    image.Save(bytes);
    EXPECT_EQ(image.Check(), "");
}

TEST_P(VolumeOnImage, TheLabelIsFoundOnlyByItsBit) {
    ASSERT_EQ(image.Mtools("mlabel", "::LESDISK").status, 0);
    std::vector<uint8_t> bytes = image.Load();
    OpenVolume open(bytes);
    ASSERT_TRUE(open.volume.Open(open.store).Ok());
    // The label's bit works unlike the others: it gives the label alone, and the other bits
    // together do not bring the label up. As a name to open, the label counts as missing.
    EXPECT_EQ(Listing(open.volume, "", "*.*", VolumeLabel), (std::vector<std::string>{"LESDISK"}));
    EXPECT_TRUE(Listing(open.volume, "", "*.*", Hidden | SystemFile | Directory).empty());
    EXPECT_EQ(open.volume.OpenFile("", "LESDISK", 0).Error(), msdos::kFileNotFound);
}

TEST_P(VolumeOnImage, LongNamesGoWithTheirShortEntry) {
    testfiles::ScratchDirectory scratch;
    testfiles::WriteFile(scratch / "Een lange naam.tekst", "lang");
    testfiles::WriteFile(scratch / "Nog een lange naam.tekst", "nog");
    // The inner quotes keep the shell from splitting the name at its blanks.
    ASSERT_EQ(image.Mtools("mcopy", "'" + scratch / "Een lange naam.tekst' ::").status, 0);
    ASSERT_EQ(image.Mtools("mcopy", "'" + scratch / "Nog een lange naam.tekst' ::").status, 0);
    std::vector<uint8_t> bytes = image.Load();
    OpenVolume open(bytes);
    fat::Volume& volume = open.volume;
    ASSERT_TRUE(volume.Open(open.store).Ok());
    EXPECT_EQ(Listing(volume, "", "*.*", 0), (std::vector<std::string>{"EENLAN~1.TEK", "NOGEEN~1.TEK"}));
    // A long name sits in entries of its own just before the short one; at 13 characters each,
    // these names take two. Erasing and renaming must both remove them, or a tool could still show
    // the old name.
    ASSERT_TRUE(volume.DeleteFile("", "EENLAN~1.TEK").Ok());
    ASSERT_TRUE(volume.RenameFile("", "NOGEEN~1.TEK", "KORT.TXT").Ok());
    ASSERT_EQ(volume.CloseAll(), 0);
    image.Save(bytes);
    EXPECT_EQ(image.Check(), "");
    std::string listing = image.Mtools("mdir", "-a ::").text;
    EXPECT_EQ(listing.find("lange"), std::string::npos) << listing;
    EXPECT_NE(listing.find("KORT     TXT"), std::string::npos) << listing;
}

TEST_P(VolumeOnImage, ErrorsAsDosGivesThem) {
    std::vector<uint8_t> bytes = image.Load();
    OpenVolume open(bytes);
    fat::Volume& volume = open.volume;
    ASSERT_TRUE(volume.Open(open.store).Ok());
    WriteWhole(volume, "", "ALLEEN.LEZ", "r");
    ASSERT_TRUE(volume.SetAttributes("", "ALLEEN.LEZ", ReadOnly).Ok());
    ASSERT_TRUE(volume.MakeDirectory("", "MAP").Ok());
    // The calls run in the order of the list, on one volume. Each has to be refused without
    // changing anything, because later rows use the same ALLEEN.LEZ and MAP; the attributes read
    // after the loop confirm that both are as they were.
    struct Case {
        const char* what;
        uint16_t error;
        uint16_t expected;
    } cases[] = {
        {"open a missing file", volume.OpenFile("", "NIET.DAT", 2).Error(), msdos::kFileNotFound},
        {"open in a missing directory", volume.OpenFile("", "NIET\\X.DAT", 2).Error(), msdos::kPathNotFound},
        {"open a read-only file for writing", volume.OpenFile("", "ALLEEN.LEZ", 2).Error(), msdos::kAccessDenied},
        {"open a directory", volume.OpenFile("", "MAP", 0).Error(), msdos::kAccessDenied},
        {"an access code beyond 2", volume.OpenFile("", "ALLEEN.LEZ", 3).Error(), msdos::kInvalidAccessCode},
        {"create over a read-only file", volume.CreateFile("", "ALLEEN.LEZ", 0).Error(), msdos::kAccessDenied},
        {"erase a read-only file", volume.DeleteFile("", "ALLEEN.LEZ").Error(), msdos::kAccessDenied},
        {"erase a directory", volume.DeleteFile("", "MAP").Error(), msdos::kAccessDenied},
        {"rename onto an existing name", volume.RenameFile("", "ALLEEN.LEZ", "MAP").Error(), msdos::kAccessDenied},
        {"rename a missing file", volume.RenameFile("", "NIET.DAT", "X.DAT").Error(), msdos::kFileNotFound},
        {"attributes of a missing file", volume.GetAttributes("", "NIET.DAT").Error(), msdos::kFileNotFound},
        {"the directory bit given to a file", volume.SetAttributes("", "ALLEEN.LEZ", Directory).Error(),
         msdos::kAccessDenied},
        {"close a handle never opened", volume.CloseHandle(7).Error(), msdos::kInvalidHandle},
        {"remove the root", volume.RemoveDirectory("", "\\").Error(), msdos::kAccessDenied},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.error, c.expected) << c.what;
    EXPECT_EQ(volume.GetAttributes("", "ALLEEN.LEZ").Value(), ReadOnly); // 4301h replaces every bit
    EXPECT_EQ(volume.GetAttributes("", "MAP").Value(), Directory);
    ASSERT_EQ(volume.CloseAll(), 0);
    image.Save(bytes);
    EXPECT_EQ(image.Check(), "");
}

TEST_P(VolumeOnImage, AnErasedOpenFileKeepsItsClustersUntilClosed) {
    std::vector<uint8_t> bytes = image.Load();
    OpenVolume open(bytes);
    fat::Volume& volume = open.volume;
    ASSERT_TRUE(volume.Open(open.store).Ok());
    std::string first = Pattern(9000, 'a');
    msdos::Result<uint8_t> handle = volume.CreateFile("", "WEG.DAT", 0);
    ASSERT_TRUE(handle.Ok());
    ASSERT_EQ(volume.WriteHandle(handle.Value(), first.data(), 9000).Value(), 9000);
    // The name goes at once, but the handle stays valid. Were the clusters freed here, ANDER.DAT
    // could be given them, and the second write through the handle might then spoil its content.
    ASSERT_TRUE(volume.DeleteFile("", "WEG.DAT").Ok());
    std::string other = Pattern(30000, 'k');
    WriteWhole(volume, "", "ANDER.DAT", other);
    // The erased file's further writes reach its own clusters only.
    ASSERT_EQ(volume.WriteHandle(handle.Value(), first.data(), 9000).Value(), 9000);
    // Only the close can give the clusters back. If it did not, fsck.fat would find chains that
    // belong to no entry.
    ASSERT_TRUE(volume.CloseHandle(handle.Value()).Ok());
    ASSERT_EQ(volume.CloseAll(), 0);
    image.Save(bytes);
    EXPECT_EQ(image.Check(), "");
    EXPECT_EQ(image.Mtools("mtype", "::ANDER.DAT").text, other);
}

TEST_P(VolumeOnImage, DriveFiguresCountTheFat) {
    std::vector<uint8_t> bytes = image.Load();
    OpenVolume open(bytes);
    fat::Volume& volume = open.volume;
    ASSERT_TRUE(volume.Open(open.store).Ok());
    msdos::DriveFigures before = volume.GetDriveFigures();
    ASSERT_NE(before.sectorsPerCluster, msdos::kInvalidDriveSectors);
    const fat::Layout& layout = volume.GetLayout();
    uint32_t clusterBytes = layout.sectorsPerCluster * fat::kSectorBytes;
    // One byte more than three clusters needs a fourth: at 512 bytes per cluster, 1537 bytes. The
    // root of FAT12 and FAT16 has a fixed place, so the new entry costs no cluster and the free
    // count drops by exactly 4.
    WriteWhole(volume, "", "VIER.DAT", std::string(clusterBytes * 3 + 1, 'v'));
    msdos::DriveFigures after = volume.GetDriveFigures();
    ASSERT_EQ(volume.CloseAll(), 0);
    image.Save(bytes);
    EXPECT_EQ(image.Check(), "");
    // The FAT32 images have more clusters than a 16-bit figure can hold, so only the bounds are
    // tested there and the exact comparisons below are left to FAT12 and FAT16.
    if (layout.clusterCount > 65535) {
        // FAT32: as a host drive's figures, 65535 clusters at most.
        EXPECT_LE(after.totalClusters, 65535);
        EXPECT_LE(after.sectorsPerCluster * after.bytesPerSector, 32768);
        return;
    }
    EXPECT_EQ(after.sectorsPerCluster, layout.sectorsPerCluster);
    EXPECT_EQ(after.totalClusters, layout.clusterCount);
    EXPECT_EQ(before.freeClusters - after.freeClusters, 4);
    std::string listing = image.Mtools("mdir", "-a ::").text;
    std::string shown = std::to_string(static_cast<uint64_t>(after.freeClusters) * clusterBytes);
    std::string grouped; // mdir groups the digits with blanks
    // A blank goes in wherever the number of digits still to come is a multiple of three: 1457664
    // has seven, so blanks fall before the second and the fifth, giving "1 457 664".
    for (size_t i = 0; i < shown.size(); ++i) {
        if (i > 0 && (shown.size() - i) % 3 == 0)
            grouped += ' ';
        grouped += shown[i];
    }
    EXPECT_NE(listing.find(grouped + " bytes free"), std::string::npos) << listing << grouped;
}

TEST(VolumeLimits, AFullRootAndAFullDiskGiveDosErrors) {
    // Sixteen entries of 32 bytes make a root of one sector. The files are empty, so the loop
    // below uses up the entries while the clusters stay free, and the two refusals can only come
    // from the full root.
    Image image(Kind::Fat12Floppy, "-r 16");
    std::vector<uint8_t> bytes = image.Load();
    OpenVolume open(bytes);
    fat::Volume& volume = open.volume;
    ASSERT_TRUE(volume.Open(open.store).Ok());
    for (int i = 0; i < 16; ++i)
        WriteWhole(volume, "", ("F" + std::to_string(i)).c_str(), "");
    EXPECT_EQ(volume.CreateFile("", "NOG.EEN", 0).Error(), msdos::kAccessDenied);
    EXPECT_EQ(volume.MakeDirectory("", "MAP").Error(), msdos::kAccessDenied);
    // Frees one slot for VOL.DAT, so that the next limit met is the disk and no longer the root.
    ASSERT_TRUE(volume.DeleteFile("", "F0").Ok());
    msdos::Result<uint8_t> handle = volume.CreateFile("", "VOL.DAT", 0);
    ASSERT_TRUE(handle.Ok());
    std::string block(60000, 'z');
    uint32_t total = 0;
    // A full disk is no error to WriteHandle: it succeeds with fewer bytes than asked. About 1.46
    // million bytes fit, so 24 writes pass whole and the 25th falls short and ends the loop.
    for (;;) {
        msdos::Result<uint16_t> written = volume.WriteHandle(handle.Value(), block.data(), 60000);
        ASSERT_TRUE(written.Ok()) << written.Error();
        total += written.Value();
        if (written.Value() < 60000)
            break;
    }
    EXPECT_GT(total, 1400000u);
    ASSERT_TRUE(volume.CloseHandle(handle.Value()).Ok());
    // Left free: only the clusters whose FAT12 entry spans two sectors, one in 341.
    EXPECT_LE(volume.GetDriveFigures().freeClusters, 2880 / 341 + 1);
    ASSERT_EQ(volume.CloseAll(), 0);
    image.Save(bytes);
    EXPECT_EQ(image.Check(), "");
}

} // namespace

namespace {

// The four functions that walk a path to a last name that may be missing, over every shape of
// path from the current directory MAP: the error of each, 0 for none. Each call runs on the image
// as made here, with MAP\SUB and BESTAND.DAT.
TEST(VolumePaths, EachShapeGivesTheErrorOfDos) {
    Image image(Kind::Fat16);
    std::vector<uint8_t> made = image.Load();
    {
        // The block ends this volume before its bytes are copied for the cases. They stay in
        // memory: nothing is saved to the image file.
        OpenVolume open(made);
        ASSERT_TRUE(open.volume.Open(open.store).Ok());
        ASSERT_TRUE(open.volume.MakeDirectory("", "MAP").Ok());
        ASSERT_TRUE(open.volume.MakeDirectory("", "MAP\\SUB").Ok());
        WriteWhole(open.volume, "", "BESTAND.DAT", "b");
        ASSERT_EQ(open.volume.CloseAll(), 0);
    }
    struct Case {
        const char* path;
        uint16_t make, remove, change, create;
    };
    constexpr uint16_t kFile = msdos::kFileNotFound, kPath = msdos::kPathNotFound, kDenied = msdos::kAccessDenied,
                       kCurrent = msdos::kIsCurrentDirectory;
    // The empty path and "." mean MAP itself, which may be entered but not removed. ".." beyond
    // the root stays at the root. A final backslash is harmless after a directory, but after a
    // file or a missing name it makes creating fail with kPath. For creating, a last name with a
    // wildcard or a second dot gives kFile, even when the directory before it is missing as well.
    const Case cases[] = {
        {"", kDenied, kCurrent, 0, kDenied},
        {"\\", kDenied, kDenied, 0, kDenied},
        {".", kDenied, kCurrent, 0, kDenied},
        {"..", kDenied, kDenied, 0, kDenied},
        {"SUB", kDenied, 0, 0, kDenied},
        {"SUB\\", kDenied, 0, 0, kDenied},
        {"SUB\\.", kDenied, 0, 0, kDenied},
        {"NIEUW", 0, kPath, kPath, 0},
        {"NIEUW\\", kPath, kPath, kPath, kPath},
        {"\\NIEUW", 0, kPath, kPath, 0},
        {"\\MAP", kDenied, kCurrent, 0, kDenied},
        {"\\MAP\\", kDenied, kCurrent, 0, kDenied},
        {"..\\MAP", kDenied, kCurrent, 0, kDenied},
        {"..\\BESTAND.DAT", kDenied, kPath, kPath, 0},
        {"..\\BESTAND.DAT\\", kDenied, kPath, kPath, kPath},
        {"NIET\\NIEUW", kPath, kPath, kPath, kPath},
        {"..\\BESTAND.DAT\\X", kPath, kPath, kPath, kPath},
        {"A*B", kPath, kPath, kPath, kFile},
        {"NIET\\A*B", kPath, kPath, kPath, kFile},
        {"SUB\\\\X", kPath, kPath, kPath, kPath},
        {"A.B.C", kPath, kPath, kPath, kFile},
        {"..\\..", kDenied, kDenied, 0, kDenied},
        {"SUB\\..", kDenied, kCurrent, 0, kDenied},
        {"SUB\\X\\", kPath, kPath, kPath, kPath},
    };
    for (const Case& c : cases) {
        uint16_t got[4];
        for (int function = 0; function < 4; ++function) {
            // Each call gets its own copy, because those that succeed change the volume: once SUB
            // is removed, changing to it would no longer work.
            std::vector<uint8_t> bytes = made;
            OpenVolume open(bytes);
            fat::Volume& volume = open.volume;
            ASSERT_TRUE(volume.Open(open.store).Ok());
            char current[msdos::kCurrentDirectorySize];
            switch (function) {
            case 0:
                got[0] = volume.MakeDirectory("MAP", c.path).Error();
                break;
            case 1:
                got[1] = volume.RemoveDirectory("MAP", c.path).Error();
                break;
            case 2:
                got[2] = volume.ChangeDirectory("MAP", c.path, current).Error();
                break;
            default:
                // Stands under the last label because a jump to a later one would skip this
                // initialisation. The result holds a handle on success, so Ok is asked before the
                // error is taken.
                msdos::Result<uint8_t> handle = volume.CreateFile("MAP", c.path, 0);
                got[3] = handle.Ok() ? 0 : handle.Error();
                break;
            }
        }
        // The comparisons don't stop the test, so one run reports each path that differs, with the
        // DOS function it differs in.
        EXPECT_EQ(got[0], c.make) << "39h " << c.path;
        EXPECT_EQ(got[1], c.remove) << "3Ah " << c.path;
        EXPECT_EQ(got[2], c.change) << "3Bh " << c.path;
        EXPECT_EQ(got[3], c.create) << "3Ch " << c.path;
    }
}

} // namespace
