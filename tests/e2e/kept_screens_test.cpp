// DOSDIENSTEN_SCREEN=FILE: the screens kept at each key wait and at the end. Run with no terminal at
// all (under setsid -w, standard input and output /dev/null), each program keeps the screens that the
// same run shows in a pseudo-terminal, row for row; in the pseudo-terminal it keeps the same file.

#include "harness/kept_runs.h"
#include "harness/programs.h"
#include "harness/terminal_session.h"
#include "support/files.h"

#include <functional>
#include "support/test_names.h"

using namespace e2e;
using namespace testfiles;

namespace {

struct KeptCase {
    const char* name;
    const char* program;
    std::function<void(const ScratchDirectory&)> prepare;
    bool waitsForEnter;
    int exitCode;
};

TEST_CASE_NAMES(KeptCase)

class KeptScreens : public testing::TestWithParam<KeptCase> {};

TEST_P(KeptScreens, WithoutATerminalAreThePseudoTerminalRunsScreens) {
    const KeptCase& run = GetParam();
    ScratchDirectory files;

    // In a pseudo-terminal: the screen libvterm shows at the wait for Enter and at the end.
    ScratchDirectory ptyDrive;
    run.prepare(ptyDrive);
    RunOptions options = ProgramIn(run.program, ptyDrive.path());
    options.environment.push_back({"DOSDIENSTEN_SCREEN", files / "pty.txt"});
    // A stop's message goes to standard output, which is no part of the screen.
    options.standardOutputFile = files / "stdout.txt";
    std::vector<KeptScreen> shown;
    {
        TerminalSession session(options);
        ASSERT_TRUE(session.Started());
        if (run.waitsForEnter) {
            ASSERT_TRUE(session.WaitForInputWait());
            shown.push_back({"-- waiting for a key --", Rows(session)});
            session.PressEnter();
        }
        ASSERT_TRUE(session.WaitForExit());
        ASSERT_TRUE(session.ExitedWith(run.exitCode));
        shown.push_back({"-- end, exit code " + std::to_string(run.exitCode) + " --", Rows(session)});
    }

    // No terminal at all: the program still runs as it does today, and keeps the same screens.
    ScratchDirectory drive;
    run.prepare(drive);
    const int exitCode = RunWithoutTerminal(run.program, drive.path(),
                                            {{"DOS_DRIVE_C", drive.path()}, {"DOSDIENSTEN_SCREEN", files / "none.txt"}});
    EXPECT_EQ(exitCode, run.exitCode);
    const std::vector<KeptScreen> kept = KeptScreensIn(ReadFile(files / "none.txt").value_or(""));
    ASSERT_EQ(kept.size(), shown.size()) << ReadFile(files / "none.txt").value_or("(no file)");
    for (size_t i = 0; i < kept.size(); ++i) {
        EXPECT_EQ(kept[i].heading, shown[i].heading);
        ASSERT_EQ(kept[i].rows.size(), 25u) << kept[i].heading;
        for (size_t row = 0; row < kept[i].rows.size(); ++row)
            EXPECT_EQ(kept[i].rows[row], shown[i].rows[row]) << kept[i].heading << ", row " << row + 1;
    }
    EXPECT_EQ(ReadFile(files / "pty.txt"), ReadFile(files / "none.txt"));
}

INSTANTIATE_TEST_SUITE_P(
    Programs, KeptScreens,
    testing::Values(KeptCase{"Schijfdemo", SCHIJFDEMO_PATH, [](const ScratchDirectory&) {}, true, 0},
                    KeptCase{"Dirlijst", DIRLIJST_PATH,
                             [](const ScratchDirectory& drive) {
                                 WriteFileOfSize(drive / "LEESMIJ.TXT", 1234);
                                 SetLocalModificationTime(drive / "LEESMIJ.TXT", 1994, 3, 2, 10, 27, 14);
                                 WriteFileOfSize(drive / "Lange naam.tekst", 99);
                                 SetLocalModificationTime(drive / "Lange naam.tekst", 2025, 6, 30, 9, 15, 42);
                             },
                             false, 0},
                    KeptCase{"Testbestand", TESTBESTAND_PATH, [](const ScratchDirectory&) {}, true, 0},
                    KeptCase{"TestbestandStops", TESTBESTAND_PATH,
                             [](const ScratchDirectory& drive) {
                                 WriteFile(drive / "TEST.DAT", "");
                                 ASSERT_TRUE(SetDosAttributes(drive / "TEST.DAT", 0x01));
                             },
                             false, 5}),
    testnames::ByCaseName());

// The screens and the recording are made before the program's first step, or the run does not start.
TEST(KeptRuns, AFileThatCannotBeMadeEndsTheRunBeforeItsFirstStep) {
    for (const char* variable : {"DOSDIENSTEN_SCREEN", "DOSDIENSTEN_RECORD"}) {
        ScratchDirectory drive;
        RunOptions options = ProgramIn(TESTBESTAND_PATH, drive.path());
        options.environment.push_back({variable, drive / "no such directory/file"});
        TerminalSession session(options);
        ASSERT_TRUE(session.WaitForExit()) << variable;
        EXPECT_TRUE(session.ExitedWith(254)) << variable;
        EXPECT_FALSE(Exists(drive / "TEST.DAT")) << variable << ": testbestand ran";
        EXPECT_NE(session.screen().Received().find(variable), std::string::npos)
            << variable << ":\n" << session.Describe();
    }
}

} // namespace
