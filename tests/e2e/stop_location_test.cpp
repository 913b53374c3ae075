// The location in a stop message, read back with addr2line, names the failing check in the
// program's source: each check its own line.

#include "harness/programs.h"
#include "harness/terminal_session.h"
#include "support/files.h"

#include <functional>
#include "support/test_names.h"

using namespace e2e;
using namespace testfiles;

// Each case readies a scratch drive so that a program stops at one known check. The test runs the
// program in a terminal session to its exit, parses the stop message from the screen and has the
// location in it turned into a source file and line. The expected line is not stored as a number:
// it is looked up by the text of the failing statement, so that text must match the program's
// source.
struct StopCase {
    const char* name;
    const char* program;
    // Called once the options are built and before the program starts, so it can fill the drive as
    // well as change the options.
    std::function<void(const ScratchDirectory&, RunOptions&)> prepare;
    int error;
    const char* sourceFile;
    const char* failingStep; // the statement whose CheckIo follows on the next line
};

TEST_CASE_NAMES(StopCase)

class StopLocation : public testing::TestWithParam<StopCase> {};

TEST_P(StopLocation, NamesTheLineOfTheFailingCheck) {
    if (!HaveAddr2line())
        GTEST_SKIP() << "binutils' addr2line is not installed";
    const StopCase& stopCase = GetParam();
    ScratchDirectory drive;
    RunOptions options = ProgramIn(stopCase.program, drive.path());
    stopCase.prepare(drive, options);
    // Set after prepare, so it holds for every case whatever prepare did to the options.
    options.rows = 40;
    TerminalSession session(options);
    ASSERT_TRUE(session.WaitForExit());
    ASSERT_TRUE(session.ExitedWith(stopCase.error));
    // The message ends its line, which leaves the cursor one row below it: with the cursor on row
    // 1, the message is read from row 0.
    std::optional<StopMessage> stop = ParseStopMessage(session.Row(session.Cursor().row - 1));
    ASSERT_TRUE(stop) << "no stop message above the cursor";

    std::optional<SourceLine> source = SourceLineOf(stopCase.program, stop->location);
    ASSERT_TRUE(source) << "addr2line names no line for " << std::hex << stop->location;
    EXPECT_NE(source->file.find(stopCase.sourceFile), std::string::npos) << source->file;
    // Searches the file at the path addr2line reported, so the source must still be readable
    // there.
    int stepLine = LineContaining(source->file, stopCase.failingStep);
    // Without this stop, a text that is not found would still give a line number to compare with
    // below.
    ASSERT_GT(stepLine, 0) << source->file << " has no " << stopCase.failingStep;
    EXPECT_EQ(source->line, stepLine + 1) << source->file << ":" << source->line;
}

INSTANTIATE_TEST_SUITE_P(Checks, StopLocation,
                         testing::Values(StopCase{"TestbestandOpen", TESTBESTAND_PATH,
                                                  [](const ScratchDirectory& drive, RunOptions&) {
                                                      WriteFile(drive / "TEST.DAT", "x");
                                                      // The file exists but is read-only, so the run takes
                                                      // the opening branch and is refused there.
                                                      ASSERT_TRUE(SetDosAttributes(drive / "TEST.DAT", 0x01));
                                                  },
                                                  5, "testbestand.cpp", "OpenFile(Bestand, 128);"},
                                         StopCase{"TestbestandCreate", TESTBESTAND_PATH,
                                                  [](const ScratchDirectory& drive, RunOptions&) {
                                                      MakeDirectory(drive / "TEST.DAT");
                                                  },
                                                  5, "testbestand.cpp", "CreateFile(Bestand, 128);"},
                                         StopCase{"SchijfdemoEnter", SCHIJFDEMO_PATH,
                                                  [](const ScratchDirectory& drive, RunOptions& options) {
                                                      // Assigns the whole list, so any environment set
                                                      // earlier in the options is replaced.
                                                      options.environment = {{"DOS_DRIVE_D", drive.path()}};
                                                  },
                                                  15, "schijfdemo.cpp", "ChangeDirectory(Directorynaam);"},
                                         StopCase{"SchijfdemoRename", SCHIJFDEMO_PATH,
                                                  [](const ScratchDirectory& drive, RunOptions&) {
                                                      MakeDirectory(drive / "TEST");
                                                      WriteFile(drive / "TEST/BESTAND.TXT", "");
                                                  },
                                                  5, "schijfdemo.cpp", "RenameFile(Bestand, Bestandsnaam);"},
                                         StopCase{"SchijfdemoRemove", SCHIJFDEMO_PATH,
                                                  [](const ScratchDirectory& drive, RunOptions&) {
                                                      MakeDirectory(drive / "TEST");
                                                      // A directory that still holds a file cannot be
                                                      // removed.
                                                      WriteFile(drive / "TEST/ANDER.TXT", "");
                                                  },
                                                  5, "schijfdemo.cpp", "RemoveDirectory(Directorynaam);"}),
                         testnames::ByCaseName());
