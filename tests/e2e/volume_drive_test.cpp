// The programs on a drive that is a FAT volume: a partitioned FAT16 image as tools/fat-image makes
// it and a FAT12 floppy image, checked afterwards by fsck.fat and mtools; the locked image, the file
// that is no volume, the missing one.

#include "harness/programs.h"
#include "harness/terminal_session.h"
#include "support/files.h"
#include "support/test_names.h"

using namespace e2e;
using namespace testfiles;

namespace {

// Each place that asks for the layout tests only for PartitionedFat16, so a third value would be
// built, addressed and checked as the bare floppy until those branches are extended.
enum class Layout { PartitionedFat16, Fat12Floppy };

// An image in a scratch directory, with the files of a directory of its own on it.
class VolumeImage {
public:
    // Both directories and the layout are initialised before this body runs, so path() can be used
    // in it. The files are first written to source_, then put into the image in the order given,
    // which the test of the directory order relies on.
    VolumeImage(Layout layout, const std::vector<std::pair<std::string, std::string>>& files) : layout_(layout) {
        if (layout == Layout::PartitionedFat16) {
            for (const auto& [name, content] : files)
                WriteFile(source_ / name, content);
            // The names go along as arguments after the image's path, each with a blank before it;
            // the order of the files is thus spelled out and not left to how the host lists
            // source_.
            std::string names;
            for (const auto& file : files)
                names += " " + file.first;
            Must(RunShellCommand(std::string(SOURCE_DIR) + "/tools/fat-image " + source_.path() + " " + path() + names));
        } else {
            // -C makes the image file itself, and its size is in blocks of 1024 bytes: 1440 blocks
            // are 1474560 bytes, 2880 sectors of 512.
            Must(RunShellCommand("mkfs.fat -C -F 12 " + path() + " 1440"));
            for (const auto& [name, content] : files) {
                WriteFile(source_ / name, content);
                Must(Mtools("mcopy", source_ / name + " ::" + name));
            }
        }
    }
    std::string path() const { return scratch_ / "c.img"; }
    ShellOutput Mtools(const std::string& command, const std::string& arguments) const {
        // mtools takes a byte offset after @@. The partition begins at sector 63, and 63 * 512 =
        // 32256; the skip=63 in Check() is the same place in sectors, so the two must change
        // together.
        std::string image = layout_ == Layout::PartitionedFat16 ? path() + "@@32256" : path();
        return RunShellCommand(command + " -i '" + image + "' " + arguments);
    }
    // fsck.fat -n of the volume; its partition first copied out, as fsck.fat takes no offset.
    std::string Check() const {
        // Returns an empty string when fsck.fat finds nothing, otherwise its report, so that
        // comparing with "" prints the complaint when a test fails. With -n nothing is repaired.
        // Call it after the program has exited, when the image is no longer in use.
        std::string volume = path();
        if (layout_ == Layout::PartitionedFat16) {
            volume = scratch_ / "volume.img";
            Must(RunShellCommand("dd if=" + path() + " of=" + volume + " bs=512 skip=63 status=none"));
        }
        ShellOutput checked = RunShellCommand("fsck.fat -n " + volume);
        return checked.status == 0 ? "" : checked.text;
    }
    RunOptions Options(const char* program) const {
        RunOptions options = ProgramIn(program, scratch_.path());
        // Added to the environment that ProgramIn gives, not assigned over it, so whatever stands
        // there already is kept.
        options.environment.push_back({"DOS_DRIVE_C", path()});
        return options;
    }

private:
    // A nonfatal failure, as the constructor and the functions that return a value cannot use
    // ASSERT_. The test runs on after it, so the first failure reported is the one to look at.
    static void Must(const ShellOutput& shelled) {
        if (shelled.status != 0)
            ADD_FAILURE() << shelled.text;
    }
    Layout layout_;
    ScratchDirectory scratch_;
    ScratchDirectory source_;
};

std::string CaseName(Layout layout) {
    return layout == Layout::PartitionedFat16 ? "PartitionedFat16" : "Fat12Floppy";
}
TEST_CASE_NAMES(Layout)

class OnVolume : public testing::TestWithParam<Layout> {};

// Runs each TEST_P of OnVolume twice, once per layout.
INSTANTIATE_TEST_SUITE_P(Layouts, OnVolume, testing::Values(Layout::PartitionedFat16, Layout::Fat12Floppy),
                         testnames::ByCaseName());

TEST_P(OnVolume, SchijfdemoRunsAndLeavesTheVolumeWhole) {
    VolumeImage image(GetParam(), {{"oud.txt", "oud"}});
    TerminalSession session(image.Options(SCHIJFDEMO_PATH));
    // The rows are read while the program waits for Enter; the volume is looked at only after the
    // exit.
    ASSERT_TRUE(session.WaitForInputWait());
    std::vector<std::string> rows = Rows(session);
    EXPECT_EQ(rows[2], "Er is een directory C:\\Test  gemaakt");
    EXPECT_EQ(rows[5], "BESTAND.DAT");
    EXPECT_EQ(rows[14], "C:\\TEST\\BESTAND.TXT is verborgen.");
    EXPECT_EQ(rows[21], "De waarde van Hidden = 2");
    session.PressEnter();
    ASSERT_TRUE(session.WaitForExit());
    EXPECT_TRUE(session.ExitedWith(0));
    EXPECT_EQ(image.Check(), "");
    // mdir has to fail here: the program made TEST and must have removed it again. The file that
    // was there before must still hold its text.
    EXPECT_NE(image.Mtools("mdir", "-a ::TEST").status, 0) << "the working directory is gone";
    EXPECT_EQ(image.Mtools("mtype", "::OUD.TXT").text, "oud");
}

TEST_P(OnVolume, DirlijstListsInTheVolumesOrderAndLeavesOutAHiddenFile) {
    // The order is deliberately not alphabetical: a sorted list would begin with ALFA.TXT. The
    // file to be hidden stands third, between two that show, so MID.DAT must move up into its row.
    VolumeImage image(GetParam(), {{"zeta.txt", "z"}, {"alfa.txt", "aa"}, {"geheim.txt", "g"}, {"mid.dat", "mmm"}});
    ASSERT_EQ(image.Mtools("mattrib", "+h ::GEHEIM.TXT").status, 0);
    TerminalSession session(image.Options(DIRLIJST_PATH));
    ASSERT_TRUE(session.WaitForExit());
    EXPECT_TRUE(session.ExitedWith(0));
    std::vector<std::string> rows = Rows(session);
    ASSERT_GE(rows.size(), 3u);
    EXPECT_EQ(rows[0].substr(0, 13), "ZETA.TXT     ");
    EXPECT_EQ(rows[1].substr(0, 13), "ALFA.TXT     ");
    EXPECT_EQ(rows[2].substr(0, 13), "MID.DAT      ");
    for (const std::string& row : rows)
        EXPECT_EQ(row.find("GEHEIM"), std::string::npos);
}

// The second run depends on what the first left on the image: the empty TEST.DAT made there is the
// file found here, with 0 bytes. In between, fsck.fat and mdir look at the volume from outside.
TEST_P(OnVolume, TestbestandCreatesTestDatThenFindsIt) {
    VolumeImage image(GetParam(), {});
    {
        TerminalSession session(image.Options(TESTBESTAND_PATH));
        ASSERT_TRUE(session.WaitForInputWait());
        EXPECT_EQ(session.Row(0), "Nieuw bestand gemaakt");
        session.PressEnter();
        ASSERT_TRUE(session.WaitForExit());
        EXPECT_TRUE(session.ExitedWith(0));
    }
    EXPECT_EQ(image.Check(), "");
    EXPECT_NE(image.Mtools("mdir", "-a ::").text.find("TEST     DAT         0"), std::string::npos);
    {
        TerminalSession session(image.Options(TESTBESTAND_PATH));
        ASSERT_TRUE(session.WaitForInputWait());
        EXPECT_EQ(session.Row(0), "Bestand gevonden en geopend :TEST.DAT  = 0 bytes groot.");
        session.PressEnter();
        ASSERT_TRUE(session.WaitForExit());
    }
}

// The trace shows the disk under each call: the directory slot a new entry takes, the FAT entries
// of the clusters a write takes and the sectors it writes, the slot an erase frees.
TEST(VolumeDrive, TheTraceShowsTheVolumesStructuresUnderEachCall) {
    VolumeImage image(Layout::Fat12Floppy, {});
    ScratchDirectory traces;
    RunOptions options = image.Options(SCHIJFDEMO_PATH);
    options.environment.push_back({"DOSDIENSTEN_TRACE", traces / "trace.txt"});
    TerminalSession session(options);
    ASSERT_TRUE(session.WaitForInputWait());
    session.PressEnter();
    ASSERT_TRUE(session.WaitForExit());
    std::optional<std::string> trace = ReadFile(traces / "trace.txt");
    // Must come before the lambda is called, as it dereferences trace.
    ASSERT_TRUE(trace);
    // What comes under a call's line, up to the next call.
    auto under = [&](const std::string& call) {
        size_t at = trace->find(call);
        // A call that is not in the trace gives an empty text, so the searches below fail and
        // print the whole trace.
        if (at == std::string::npos)
            return std::string();
        size_t end = trace->find("\n4", trace->find('\n', at));
        return trace->substr(at, end == std::string::npos ? std::string::npos : end - at);
    };
    EXPECT_NE(under("39h    MakeDirectory").find("entry in sector "), std::string::npos) << *trace;
    EXPECT_NE(under("39h    MakeDirectory").find("FAT["), std::string::npos) << *trace;
    std::string write = under("40h    WriteHandle");
    EXPECT_NE(write.find("volume      write sector "), std::string::npos) << *trace;
    EXPECT_NE(write.find("(data, cluster "), std::string::npos) << *trace;
    EXPECT_NE(write.find("FAT["), std::string::npos) << *trace;
    // E5h in the first byte of a directory entry marks it as erased in the FAT format.
    EXPECT_NE(under("41h    DeleteFile").find("freed (E5h)"), std::string::npos) << *trace;
}

// The first run is held at its wait for a key, so it still has the image when the second starts.
// Pressing Enter earlier would end it and leave nothing to refuse.
TEST(VolumeDrive, ASecondRunOnALockedImageIsRefused) {
    VolumeImage image(Layout::Fat12Floppy, {});
    TerminalSession first(image.Options(TESTBESTAND_PATH));
    ASSERT_TRUE(first.WaitForInputWait());
    TerminalSession second(image.Options(DIRLIJST_PATH));
    ASSERT_TRUE(second.WaitForExit());
    EXPECT_TRUE(second.ExitedWith(254));
    // The message can run past the end of the row with a long path, so two rows are joined before
    // comparing.
    EXPECT_EQ(second.Row(0) + second.Row(1), "dirlijst: drive C: " + image.path() + ": in use by another run (locked)");
    first.PressEnter();
    ASSERT_TRUE(first.WaitForExit());
    EXPECT_TRUE(first.ExitedWith(0));
    EXPECT_EQ(image.Check(), "");
}

TEST(VolumeDrive, AFileThatHoldsNoVolumeEndsWith254AndTheReason) {
    ScratchDirectory scratch;
    // Eight sectors of the letter t: bytes 510 and 511 are not the 55h AAh that ends a boot sector
    // or partition table.
    WriteFile(scratch / "tekst.img", std::string(4096, 't'));
    RunOptions options = ProgramIn(DIRLIJST_PATH, scratch.path());
    options.environment.push_back({"DOS_DRIVE_C", scratch / "tekst.img"});
    TerminalSession session(options);
    ASSERT_TRUE(session.WaitForExit());
    EXPECT_TRUE(session.ExitedWith(254));
    EXPECT_EQ(session.Row(0) + session.Row(1), "dirlijst: drive C: " + scratch / "tekst.img" +
                                  ": no FAT volume that can be used: neither a FAT volume nor a partition table");
    // The refused file must be left byte for byte as it was.
    EXPECT_EQ(ReadFile(scratch / "tekst.img"), std::string(4096, 't'));
}

// Unlike a file without a volume, which ends the run with 254, a path where nothing exists gives
// 152, the code of a drive that is not ready.
TEST(VolumeDrive, AMissingImageIsADriveThatIsNotReady) {
    ScratchDirectory scratch;
    RunOptions options = ProgramIn(SCHIJFDEMO_PATH, scratch.path());
    options.environment.push_back({"DOS_DRIVE_C", scratch / "weg.img"});
    TerminalSession session(options);
    ASSERT_TRUE(session.WaitForExit());
    EXPECT_TRUE(session.ExitedWith(152));
}

} // namespace
