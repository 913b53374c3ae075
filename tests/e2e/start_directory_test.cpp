// DOS_START_DIRECTORY: the programs start in the current drive and directory it names, on a volume
// drive (whose directories the start directory of the process cannot lie in) and on a directory
// drive alike; one that names no directory ends the run before its first step.

#include "harness/programs.h"
#include "harness/terminal_session.h"
#include "support/files.h"
#include "support/test_names.h"

using namespace e2e;
using namespace testfiles;

namespace {

// A FAT12 floppy image with ROOT.TXT in its root and EEN.TXT in GROOT\MAP.
class Floppy {
  public:
    // Builds the image with mkfs.fat and mtools in one shell line. The && chain stops at the first
    // command that fails, so the single status check covers them all. Both files on the volume are
    // copies of the same host file, so only their names tell a listing of the root from one of the
    // subdirectory.
    Floppy() {
        WriteFile(scratch_ / "bestand", "12345");
        EXPECT_EQ(RunShellCommand("mkfs.fat -C -F 12 " + path() + " 1440 && mmd -i " + path() + " ::GROOT ::GROOT/MAP && mcopy -i " +
                        path() + " " + scratch_ / "bestand" + " ::ROOT.TXT && mcopy -i " + path() + " " +
                        scratch_ / "bestand" + " ::GROOT/MAP/EEN.TXT").status,
                  0);
    }
    std::string path() const { return scratch_ / "a.img"; }
    // The image file as DOS_DRIVE_C is what makes C: a volume. The process itself starts in the
    // host directory holding the image and "bestand", so ROOT.TXT or EEN.TXT in a listing can only
    // come from inside the image.
    RunOptions Options(const char* program, const std::string& start) const {
        RunOptions options = ProgramIn(program, scratch_.path());
        options.environment = {{"DOS_DRIVE_C", path()}, {"DOS_START_DIRECTORY", start}};
        return options;
    }

  private:
    // Holds the image for as long as the Floppy lives; the tests declare the Floppy before the
    // session, so it is destroyed after it.
    ScratchDirectory scratch_;
};

// dirlijst's first row: the first file's name, or the line that says there is none.
std::string FirstListed(const TerminalSession& session) {
    // Two spaces end the name: "EEN.TXT      1  06-05-2001" gives "EEN.TXT". The message for no
    // files has single spaces only, so find returns npos and substr keeps the whole row.
    const std::string row = session.Row(0);
    return row.substr(0, row.find("  "));
}

struct Start {
    const char* name;
    const char* start;
    const char* firstListed;
};
TEST_CASE_NAMES(Start)

class StartDirectoryOnAVolume : public testing::TestWithParam<Start> {};

TEST_P(StartDirectoryOnAVolume, DirlijstListsIt) {
    Floppy floppy;
    TerminalSession session(floppy.Options(DIRLIJST_PATH, GetParam().start));
    ASSERT_TRUE(session.WaitForExit());
    EXPECT_TRUE(session.ExitedWith(0)) << session.Row(0);
    EXPECT_EQ(FirstListed(session), GetParam().firstListed);
}

// GROOT holds only the directory MAP, so the no_files case also shows that a subdirectory is not
// listed as a file. "c:groot\map" has no backslash after the colon and still has to lead to the
// same place as the full path.
INSTANTIATE_TEST_SUITE_P(Starts, StartDirectoryOnAVolume,
                         testing::Values(Start{"subdirectory", "C:\\GROOT\\MAP", "EEN.TXT"},
                                         Start{"lower_case_relative", "c:groot\\map", "EEN.TXT"},
                                         Start{"no_files", "C:\\GROOT", "Geen bestanden in directory."},
                                         Start{"root", "C:\\", "ROOT.TXT"},
                                         Start{"bare_drive", "C:", "ROOT.TXT"},
                                         Start{"empty_value", "", "ROOT.TXT"}),
                         testnames::ByCaseName());

// What a program then makes in its current directory lands there on the volume.
TEST(StartDirectory, TestbestandMakesTestDatInIt) {
    Floppy floppy;
    TerminalSession session(floppy.Options(TESTBESTAND_PATH, "C:\\GROOT\\MAP"));
    ASSERT_TRUE(session.WaitForInputWait());
    EXPECT_EQ(session.Row(0), "Nieuw bestand gemaakt");
    session.PressEnter();
    ASSERT_TRUE(session.WaitForExit());
    EXPECT_TRUE(session.ExitedWith(0));
    // The image is read with mtools only after the program has exited, so the check sees what it
    // finally left there.
    const ShellOutput listing = RunShellCommand("mdir -b -i " + floppy.path() + " ::GROOT/MAP");
    EXPECT_EQ(listing.status, 0);
    EXPECT_NE(listing.text.find("TEST.DAT"), std::string::npos) << listing.text;
    EXPECT_NE(RunShellCommand("mdir -b -i " + floppy.path() + " ::TEST.DAT").status, 0) << "nothing in the root";
    // With -n fsck.fat only checks and changes nothing; status 0 means it found no errors in the
    // image after the write.
    EXPECT_EQ(RunShellCommand("fsck.fat -n " + floppy.path()).status, 0);
}

TEST(StartDirectory, OnADirectoryDriveToo) {
    ScratchDirectory drive, elsewhere;
    MakeDirectory(drive / "sub");
    WriteFile(drive / "sub/daar.txt", "x");
    WriteFile(drive / "hier.txt", "x");
    RunOptions options = ProgramIn(DIRLIJST_PATH, elsewhere.path());
    options.environment = {{"DOS_DRIVE_C", drive.path()}, {"DOS_START_DIRECTORY", "C:\\SUB"}};
    TerminalSession session(options);
    ASSERT_TRUE(session.WaitForExit());
    EXPECT_TRUE(session.ExitedWith(0));
    EXPECT_EQ(FirstListed(session), "DAAR.TXT");
}

struct Refused {
    const char* name;
    const char* start;
    const char* reason;
};
TEST_CASE_NAMES(Refused)

class StartDirectoryRefused : public testing::TestWithParam<Refused> {};

TEST_P(StartDirectoryRefused, EndsWith254AndTheReasonAndWritesNothing) {
    Floppy floppy;
    // The whole image is kept, so a change to any byte shows, not just a new TEST.DAT.
    const std::optional<std::string> before = ReadFile(floppy.path());
    TerminalSession session(floppy.Options(TESTBESTAND_PATH, GetParam().start));
    ASSERT_TRUE(session.WaitForExit());
    EXPECT_TRUE(session.ExitedWith(254));
    // Joining two rows allows for a message that runs on to the second; one that fits on the first
    // needs the second to be empty.
    EXPECT_EQ(session.Row(0) + session.Row(1),
              std::string("testbestand: DOS_START_DIRECTORY ") + GetParam().start + ": " + GetParam().reason);
    EXPECT_EQ(ReadFile(floppy.path()), before);
}

// A file's name gives the same error 3 as a missing path. GROOT does exist on the volume, so the
// last case is refused for its missing drive letter alone.
INSTANTIATE_TEST_SUITE_P(Starts, StartDirectoryRefused,
                         testing::Values(Refused{"missing", "C:\\NIETS", "error 3 (PathNotFound)"},
                                         Refused{"a_file", "C:\\ROOT.TXT", "error 3 (PathNotFound)"},
                                         Refused{"no_such_drive", "Q:\\", "no such drive"},
                                         Refused{"no_drive_letter", "\\GROOT", "no drive letter and colon in front"}),
                         testnames::ByCaseName());

} // namespace
