// testbestand in a pseudo-terminal: the creating and the opening branch, the read-only file and the
// directory that stop the run, the ways a wait for Enter can be cut short, and the stop message.

#include "harness/programs.h"
#include "harness/terminal_session.h"
#include "support/files.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include "support/test_names.h"

using namespace e2e;
using namespace testfiles;

namespace {

void ExpectOnlyRowsFrom(const TerminalSession& session, int firstEmptyRow) {
    std::vector<std::string> rows = Rows(session);
    for (size_t row = static_cast<size_t>(firstEmptyRow); row < rows.size(); ++row)
        EXPECT_EQ(rows[row], "") << "row " << row;
}

// The run stopped with 5: its message on the top row, nothing below it.
void ExpectStopWith5OnTheTopRow(const TerminalSession& session) {
    EXPECT_TRUE(session.ExitedWith(5));
    std::optional<StopMessage> stop = ParseStopMessage(session.Row(0));
    ASSERT_TRUE(stop) << "no stop message on the top row";
    EXPECT_EQ(stop->error, 5);
    ExpectOnlyRowsFrom(session, 1);
}

} // namespace

// Standard input from /dev/null: the wait for Enter still reads the terminal.
TEST(Testbestand, CreatesAMissingFileThenFindsItOnTheNextRun) {
    ScratchDirectory drive;
    {
        RunOptions options = ProgramIn(TESTBESTAND_PATH, drive.path());
        options.standardInputFromNull = true;
        TerminalSession session(options);
        ASSERT_TRUE(session.WaitForInputWait());
        EXPECT_EQ(session.Row(0), "Nieuw bestand gemaakt");
        EXPECT_EQ(session.Cursor().row, 1);
        EXPECT_EQ(session.Cursor().column, 0);
        EXPECT_EQ(ReadFile(drive / "TEST.DAT"), "");
        session.Type("doei");
        ASSERT_TRUE(session.WaitForRow(1, "doei"));
        session.PressEnter();
        ASSERT_TRUE(session.WaitForExit());
        EXPECT_TRUE(session.ExitedWith(0));
        ExpectOnlyRowsFrom(session, 2);
        EXPECT_EQ(session.Cursor().row, 2);
        EXPECT_TRUE(session.ModesAsAtStart());
    }
    EXPECT_EQ(Entries(drive.path()), std::vector<std::string>{"TEST.DAT"});
    EXPECT_EQ(ReadFile(drive / "TEST.DAT"), "");
    {
        TerminalSession session(ProgramIn(TESTBESTAND_PATH, drive.path()));
        ASSERT_TRUE(session.WaitForInputWait());
        EXPECT_EQ(session.Row(0), "Bestand gevonden en geopend :TEST.DAT  = 0 bytes groot.");
        session.PressEnter();
        ASSERT_TRUE(session.WaitForExit());
        EXPECT_TRUE(session.ExitedWith(0));
    }
    EXPECT_EQ(ReadFile(drive / "TEST.DAT"), "");
}

class TestbestandFinds : public testing::TestWithParam<size_t> {};

TEST_P(TestbestandFinds, AnExistingFileAndLeavesItUnchanged) {
    ScratchDirectory drive;
    WriteFileOfSize(drive / "TEST.DAT", GetParam());
    std::optional<std::string> before = ReadFile(drive / "TEST.DAT");
    TerminalSession session(ProgramIn(TESTBESTAND_PATH, drive.path()));
    ASSERT_TRUE(session.WaitForInputWait());
    EXPECT_EQ(session.Row(0),
              "Bestand gevonden en geopend :TEST.DAT  = " + std::to_string(GetParam()) + " bytes groot.");
    EXPECT_EQ(session.Cursor().row, 1);
    EXPECT_EQ(session.Cursor().column, 0);
    session.PressEnter();
    ASSERT_TRUE(session.WaitForExit());
    EXPECT_TRUE(session.ExitedWith(0));
    EXPECT_TRUE(ReadFile(drive / "TEST.DAT") == before) << "the file's bytes changed";
}

INSTANTIATE_TEST_SUITE_P(Sizes, TestbestandFinds, testing::Values(1234, 1048576));

class TestbestandFindsALargeFile : public testing::TestWithParam<off_t> {};

TEST_P(TestbestandFindsALargeFile, AndShowsTheLargestSizeASizeHolds) {
    ScratchDirectory drive;
    MakeSparseFile(drive / "TEST.DAT", GetParam());
    TerminalSession session(ProgramIn(TESTBESTAND_PATH, drive.path()));
    ASSERT_TRUE(session.WaitForInputWait());
    EXPECT_EQ(session.Row(0), "Bestand gevonden en geopend :TEST.DAT  = 2147483647 bytes groot.");
    session.PressEnter();
    ASSERT_TRUE(session.WaitForExit());
    EXPECT_TRUE(session.ExitedWith(0));
}

INSTANTIATE_TEST_SUITE_P(Sizes, TestbestandFindsALargeFile, testing::Values(3000000000, 5000000000));

// The host name in small letters is found under its DOS name.
TEST(Testbestand, FindsTheFileWhateverTheCaseOfItsHostName) {
    ScratchDirectory drive;
    WriteFileOfSize(drive / "test.dat", 10);
    TerminalSession session(ProgramIn(TESTBESTAND_PATH, drive.path()));
    ASSERT_TRUE(session.WaitForInputWait());
    EXPECT_EQ(session.Row(0), "Bestand gevonden en geopend :TEST.DAT  = 10 bytes groot.");
    session.PressEnter();
    ASSERT_TRUE(session.WaitForExit());
    EXPECT_TRUE(session.ExitedWith(0));
    EXPECT_EQ(Entries(drive.path()), std::vector<std::string>{"test.dat"});
}

struct ReadOnlyCase {
    const char* name;
    bool byAttribute; // user.DOSATTRIB 0x1; otherwise chmod a-w
};

TEST_CASE_NAMES(ReadOnlyCase)

class TestbestandReadOnly : public testing::TestWithParam<ReadOnlyCase> {};

// Runs as root too: the services refuse the writing open themselves.
TEST_P(TestbestandReadOnly, StopsWithError5BeforeItsLineAndLeavesTheFile) {
    ScratchDirectory drive;
    std::string file = drive / "TEST.DAT";
    WriteFileOfSize(file, 1234);
    if (GetParam().byAttribute)
        ASSERT_TRUE(SetDosAttributes(file, 0x01)) << "no user extended attributes here";
    else
        chmod(file.c_str(), 0444);
    std::optional<std::string> before = ReadFile(file);
    std::optional<std::string> attributesBefore = DosAttributeText(file);
    struct stat infoBefore;
    ASSERT_EQ(stat(file.c_str(), &infoBefore), 0);

    TerminalSession session(ProgramIn(TESTBESTAND_PATH, drive.path()));
    ASSERT_TRUE(session.WaitForExit());
    ExpectStopWith5OnTheTopRow(session);
    EXPECT_EQ(session.Row(0).rfind("Runtime error 005 at ", 0), 0u);
    EXPECT_EQ(session.Cursor().row, 1);
    EXPECT_EQ(session.Cursor().column, 0);
    EXPECT_TRUE(session.ModesAsAtStart());
    EXPECT_TRUE(ReadFile(file) == before) << "the file's bytes changed";
    EXPECT_EQ(DosAttributeText(file), attributesBefore);
    struct stat info;
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode, infoBefore.st_mode);
    EXPECT_EQ(info.st_mtim.tv_sec, infoBefore.st_mtim.tv_sec);
    EXPECT_EQ(info.st_mtim.tv_nsec, infoBefore.st_mtim.tv_nsec);
}

INSTANTIATE_TEST_SUITE_P(Cases, TestbestandReadOnly,
                         testing::Values(ReadOnlyCase{"ByAttribute", true},
                                         ReadOnlyCase{"ByPermissions", false}),
                         testnames::ByCaseName());

// The search does not admit a directory, so the program tries to create the file and cannot.
TEST(Testbestand, ADirectoryOfThatNameStopsTheCreatingBranch) {
    ScratchDirectory drive;
    MakeDirectory(drive / "TEST.DAT");
    TerminalSession session(ProgramIn(TESTBESTAND_PATH, drive.path()));
    ASSERT_TRUE(session.WaitForExit());
    ExpectStopWith5OnTheTopRow(session);
    EXPECT_TRUE(IsDirectory(drive / "TEST.DAT"));
}

struct LinkedTestDat {
    const char* name;
    const char* target; // {outside}: the directory beside the drive
};

TEST_CASE_NAMES(LinkedTestDat)

class TestbestandWithALinkThatLeadsNowhere : public testing::TestWithParam<LinkedTestDat> {};

// A TEST.DAT that dangles or leads outside the drive is followed by no operation: the run stops
// with 5 where it would open or create the file, and nothing is made or changed on either side.
TEST_P(TestbestandWithALinkThatLeadsNowhere, StopsWith5AndMakesNothing) {
    ScratchDirectory drive, outside;
    WriteFile(outside / "ECHT.DAT", "van buiten");
    std::string target = GetParam().target;
    if (size_t at = target.find("{outside}"); at != std::string::npos)
        target.replace(at, 9, outside.path());
    ASSERT_EQ(symlink(target.c_str(), (drive / "TEST.DAT").c_str()), 0);
    const std::vector<std::string> before = TreeSnapshot(outside.path());
    TerminalSession session(ProgramIn(TESTBESTAND_PATH, drive.path()));
    ASSERT_TRUE(session.WaitForExit());
    ExpectStopWith5OnTheTopRow(session);
    EXPECT_EQ(TreeSnapshot(outside.path()), before);
    EXPECT_EQ(Entries(drive.path()), std::vector<std::string>{"TEST.DAT"});
    char kept[4096];
    ssize_t length = readlink((drive / "TEST.DAT").c_str(), kept, sizeof kept);
    EXPECT_EQ(std::string(kept, length > 0 ? static_cast<size_t>(length) : 0), target);
}

INSTANTIATE_TEST_SUITE_P(Links, TestbestandWithALinkThatLeadsNowhere,
                         testing::Values(LinkedTestDat{"DanglingOutside", "{outside}/TEST.DAT"},
                                         LinkedTestDat{"DanglingInside", "NIEUW.DAT"},
                                         LinkedTestDat{"ToAFileOutside", "{outside}/ECHT.DAT"}),
                         testnames::ByCaseName());

// A link that stays on the drive stands for its file.
TEST(Testbestand, OpensATestDatLinkedInsideTheDrive) {
    ScratchDirectory drive;
    MakeDirectory(drive / "data");
    WriteFileOfSize(drive / "data/echt.dat", 10);
    ASSERT_EQ(symlink("data/echt.dat", (drive / "TEST.DAT").c_str()), 0);
    TerminalSession session(ProgramIn(TESTBESTAND_PATH, drive.path()));
    ASSERT_TRUE(session.WaitForInputWait());
    EXPECT_EQ(session.Row(0), "Bestand gevonden en geopend :TEST.DAT  = 10 bytes groot.");
    session.PressEnter();
    ASSERT_TRUE(session.WaitForExit());
    EXPECT_TRUE(session.ExitedWith(0));
    EXPECT_EQ(Entries(drive.path()), (std::vector<std::string>{"TEST.DAT", "data"}));
}

struct BreakCase {
    const char* name;
    int signalNumber; // 0: the terminal's interrupt key
};

TEST_CASE_NAMES(BreakCase)

class TestbestandCutShort : public testing::TestWithParam<BreakCase> {};

// Ctrl-C is Ctrl-Break and leaves its mark; SIGTERM and SIGHUP are the system's Ctrl-C and leave none.
TEST_P(TestbestandCutShort, DuringTheWaitEndsWith255AndLeavesTheFile) {
    ScratchDirectory drive;
    TerminalSession session(ProgramIn(TESTBESTAND_PATH, drive.path()));
    ASSERT_TRUE(session.WaitForInputWait());
    ASSERT_EQ(session.Row(0), "Nieuw bestand gemaakt");
    if (GetParam().signalNumber == 0)
        session.PressInterruptKey();
    else
        session.Signal(GetParam().signalNumber);
    ASSERT_TRUE(session.WaitForExit());
    EXPECT_TRUE(session.ExitedWith(255));
    if (GetParam().signalNumber == 0) {
        EXPECT_EQ(session.Row(1), "^C");
        EXPECT_EQ(session.Cursor().row, 2);
    } else {
        EXPECT_EQ(session.Row(1), "");
        EXPECT_EQ(session.Cursor().row, 1);
    }
    EXPECT_EQ(session.Cursor().column, 0);
    ExpectOnlyRowsFrom(session, 2);
    EXPECT_TRUE(session.ModesAsAtStart());
    EXPECT_EQ(ReadFile(drive / "TEST.DAT"), "");
}

INSTANTIATE_TEST_SUITE_P(Cases, TestbestandCutShort,
                         testing::Values(BreakCase{"InterruptKey", 0}, BreakCase{"Sigterm", SIGTERM},
                                         BreakCase{"Sighup", SIGHUP}),
                         testnames::ByCaseName());

struct EndingSignal {
    const char* name;
    int signalNumber;
};

TEST_CASE_NAMES(EndingSignal)

class TestbestandKilled : public testing::TestWithParam<EndingSignal> {};

// A signal the run does not act on still ends it as the signal's own default does, with the
// terminal's modes put back first.
TEST_P(TestbestandKilled, ByASignalDuringTheWaitLeavesTheTerminalsModesAsTheyWere) {
    ScratchDirectory drive;
    TerminalSession session(ProgramIn(TESTBESTAND_PATH, drive.path()));
    ASSERT_TRUE(session.WaitForInputWait());
    ASSERT_FALSE(session.ModesAsAtStart()); // the wait reads keys in the raw mode
    session.Signal(GetParam().signalNumber);
    ASSERT_TRUE(session.WaitForExit());
    EXPECT_EQ(session.ExitCode(), -1) << "ended by the signal, not with an exit code";
    EXPECT_TRUE(session.ModesAsAtStart());
}

INSTANTIATE_TEST_SUITE_P(Cases, TestbestandKilled,
                         testing::Values(EndingSignal{"Sigsegv", SIGSEGV}, EndingSignal{"Sigquit", SIGQUIT},
                                         EndingSignal{"Sigusr1", SIGUSR1}, EndingSignal{"Sigalrm", SIGALRM},
                                         EndingSignal{"Sigxcpu", SIGXCPU}),
                         testnames::ByCaseName());

// Stopped from outside and continued, as a shell's job control does: the shell has meanwhile put
// back its own modes and written on the screen. The run takes its keys raw again and shows its
// screen as it was.
TEST(Testbestand, ContinuedAfterAStopReadsKeysRawAndShowsItsScreenAgain) {
    ScratchDirectory drive;
    TerminalSession session(ProgramIn(TESTBESTAND_PATH, drive.path()));
    ASSERT_TRUE(session.WaitForInputWait());
    session.Signal(SIGSTOP);
    session.SetModes(session.ModesAtStart());
    session.WriteFromElsewhere("\x1b[H\x1b[2J[1]+  Stopped\r\n$ fg\r\n");
    session.Signal(SIGCONT);
    ASSERT_TRUE(session.WaitForRow(0, "Nieuw bestand gemaakt", std::chrono::milliseconds(3000)));
    EXPECT_EQ(session.Row(1), "");
    session.Type("ja");
    ASSERT_TRUE(session.WaitForRow(1, "ja", std::chrono::milliseconds(3000)));
    session.PressEnter();
    ASSERT_TRUE(session.WaitForExit(std::chrono::milliseconds(3000)));
    EXPECT_TRUE(session.ExitedWith(0));
    EXPECT_EQ(session.Row(2), "");
    EXPECT_TRUE(session.ModesAsAtStart());
}

// Only the stop message goes through standard output, so it alone follows a redirection.
TEST(Testbestand, TheStopMessageFollowsARedirectedStandardOutput) {
    ScratchDirectory drive, elsewhere;
    WriteFileOfSize(drive / "TEST.DAT", 1234);
    ASSERT_TRUE(SetDosAttributes(drive / "TEST.DAT", 0x01)) << "no user extended attributes here";
    RunOptions options = ProgramIn(TESTBESTAND_PATH, drive.path());
    options.standardOutputFile = elsewhere / "out.txt";
    TerminalSession session(options);
    ASSERT_TRUE(session.WaitForExit());
    EXPECT_TRUE(session.ExitedWith(5));
    ExpectOnlyRowsFrom(session, 0);
    std::string output = ReadFile(elsewhere / "out.txt").value_or("");
    std::optional<StopMessage> stop = ParseStopMessage(output);
    ASSERT_TRUE(stop) << "out.txt holds |" << output << "|";
    EXPECT_EQ(output.size(), std::string("Runtime error 005 at 0000:0000.\r\n").size());
    EXPECT_EQ(output.substr(output.size() - 3), ".\r\n");
}

// The wait for Enter reads a line from the terminal's keys and echoes it on the row below the message.
struct KeyStep {
    std::string keys;
    std::string row1, row2; // the echo, wrapped after 80 characters
    int cursorRow, cursorColumn;
};

struct LineReadCase {
    const char* name;
    std::vector<KeyStep> steps;
};

TEST_CASE_NAMES(LineReadCase)

class TestbestandLineRead : public testing::TestWithParam<LineReadCase> {};

TEST_P(TestbestandLineRead, EchoesAndEditsTheTypedLine) {
    ScratchDirectory drive;
    TerminalSession session(ProgramIn(TESTBESTAND_PATH, drive.path()));
    ASSERT_TRUE(session.WaitForInputWait());
    for (const KeyStep& step : GetParam().steps) {
        session.Type(step.keys);
        // Each step ends in a state the keys before it cannot show, so its arrival is what is waited for.
        ASSERT_TRUE(session.WaitUntil("the echo after the keys " + testing::PrintToString(step.keys), [&] {
            CursorPosition cursor = session.Cursor();
            return session.Row(1) == step.row1 && session.Row(2) == step.row2 &&
                   cursor.row == step.cursorRow && cursor.column == step.cursorColumn;
        }));
    }
    session.PressEnter();
    ASSERT_TRUE(session.WaitForExit());
    EXPECT_TRUE(session.ExitedWith(0));
    EXPECT_EQ(session.Row(0), "Nieuw bestand gemaakt");
}

const std::string a80(80, 'a');

INSTANTIATE_TEST_SUITE_P(
    Keys, TestbestandLineRead,
    testing::Values(
        LineReadCase{"BackSpaceErases",
                     {{"abc", "abc", "", 1, 3}, {"\x7f\x7f", "a", "", 1, 1}, {"\b", "", "", 1, 0}}},
        LineReadCase{"CtrlSAndCtrlAErase",
                     {{"abcd", "abcd", "", 1, 4}, {"\x13", "abc", "", 1, 3}, {"\x01", "", "", 1, 0}}},
        LineReadCase{"CtrlDAndCtrlFBringBack",
                     {{"abc", "abc", "", 1, 3},
                      {"\x7f\x7f", "a", "", 1, 1},
                      {"\x04", "ab", "", 1, 2},
                      {"\x06", "abc", "", 1, 3}}},
        // Esc alone is told from an escape sequence by the pause after it.
        LineReadCase{"EscErasesAndCtrlFBringsAllBack",
                     {{"abc", "abc", "", 1, 3}, {"\x1b", "", "", 1, 0}, {"\x06", "abc", "", 1, 3}}},
        LineReadCase{"ArrowsFunctionKeysTabAndCtrlZAreIgnored",
                     {{"\x1b[A\x1b[D\x1bOP\x1b[15~\t\x1a\x11\x1cx", "x", "", 1, 1}}},
        LineReadCase{"Utf8TypedAsCodePage437",
                     {{"\u00e9", "\u00e9", "", 1, 1}, {"\u20acx", "\u00e9x", "", 1, 2}}},
        // The 127th letter is not kept: after a back space the z takes the 126th place.
        LineReadCase{"LineHoldsAt126Characters",
                     {{std::string(127, 'a'), a80, std::string(46, 'a'), 2, 46},
                      {"\x7fz", a80, std::string(45, 'a') + "z", 2, 46}}},
        // Erasing does not climb into the row above; what stands there stays.
        LineReadCase{"ErasingStopsAtTheWrappedRow",
                     {{std::string(81, 'a'), a80, "a", 2, 1}, {"\x7f\x7f", a80, "", 2, 0}}}),
    testnames::ByCaseName());

// Keys that come faster than the program takes them wait for it, as in the PC's keyboard buffer.
TEST(Testbestand, KeysTypedAheadAreAllKept) {
    ScratchDirectory drive;
    TerminalSession session(ProgramIn(TESTBESTAND_PATH, drive.path()));
    ASSERT_TRUE(session.WaitForInputWait());
    session.Type("abcdefghijklmno");
    EXPECT_TRUE(session.WaitForRow(1, "abcdefghijklmno"));
}

// Keys typed before the start stay to be read, as typed: the terminal was still in its ordinary modes
// when they came, which turned Enter into a line feed.
TEST(Testbestand, EnterTypedBeforeTheStartEndsTheWait) {
    ScratchDirectory drive;
    RunOptions options = ProgramIn(TESTBESTAND_PATH, drive.path());
    options.typedBeforeStart = "ab\r";
    TerminalSession session(options);
    ASSERT_TRUE(session.WaitForExit());
    EXPECT_TRUE(session.ExitedWith(0));
    EXPECT_EQ(session.Row(0), "Nieuw bestand gemaakt");
    EXPECT_EQ(session.Row(1), "ab");
    EXPECT_EQ(session.Cursor().row, 2);
}
