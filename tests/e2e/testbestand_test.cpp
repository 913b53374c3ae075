// testbestand in a pseudo-terminal: the creating and the opening branch, the read-only file and the
// directory that stop the run, the ways a wait for Enter can be cut short, and the stop message.

#include "harness/files.h"
#include "harness/programs.h"
#include "harness/terminal_session.h"

#include <signal.h>
#include <sys/stat.h>

using namespace e2e;

namespace {

void ExpectOnlyRowsFrom(const TerminalSession& session, int firstEmptyRow) {
    std::vector<std::string> rows = Rows(session);
    for (size_t row = static_cast<size_t>(firstEmptyRow); row < rows.size(); ++row)
        EXPECT_EQ(rows[row], "") << "row " << row;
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

void PrintTo(const ReadOnlyCase& c, std::ostream* out) {
    *out << c.name;
}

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
    EXPECT_TRUE(session.ExitedWith(5));
    EXPECT_EQ(session.Row(0).rfind("Runtime error 005 at ", 0), 0u);
    std::optional<StopMessage> stop = ParseStopMessage(session.Row(0));
    ASSERT_TRUE(stop);
    EXPECT_EQ(stop->error, 5);
    ExpectOnlyRowsFrom(session, 1);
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
                         [](const auto& info) { return std::string(info.param.name); });

// The search does not admit a directory, so the program tries to create the file and cannot.
TEST(Testbestand, ADirectoryOfThatNameStopsTheCreatingBranch) {
    ScratchDirectory drive;
    MakeDirectory(drive / "TEST.DAT");
    TerminalSession session(ProgramIn(TESTBESTAND_PATH, drive.path()));
    ASSERT_TRUE(session.WaitForExit());
    EXPECT_TRUE(session.ExitedWith(5));
    std::optional<StopMessage> stop = ParseStopMessage(session.Row(0));
    ASSERT_TRUE(stop) << "no stop message on the top row";
    EXPECT_EQ(stop->error, 5);
    ExpectOnlyRowsFrom(session, 1);
    EXPECT_TRUE(IsDirectory(drive / "TEST.DAT"));
}

struct BreakCase {
    const char* name;
    int signalNumber; // 0: the terminal's interrupt key
};

void PrintTo(const BreakCase& c, std::ostream* out) {
    *out << c.name;
}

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
                         [](const auto& info) { return std::string(info.param.name); });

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

// The location names the line right after the failing check.
TEST(Testbestand, TheStopLocationNamesTheFailingCheckInTheSource) {
    if (!HaveAddr2line())
        GTEST_SKIP() << "binutils' addr2line is not installed";
    ScratchDirectory drive;
    WriteFileOfSize(drive / "TEST.DAT", 1);
    ASSERT_TRUE(SetDosAttributes(drive / "TEST.DAT", 0x01)) << "no user extended attributes here";
    TerminalSession session(ProgramIn(TESTBESTAND_PATH, drive.path()));
    ASSERT_TRUE(session.WaitForExit());
    std::optional<StopMessage> stop = ParseStopMessage(session.Row(0));
    ASSERT_TRUE(stop);
    std::optional<SourceLine> source = SourceLineOf(TESTBESTAND_PATH, stop->location);
    ASSERT_TRUE(source) << "addr2line names no line for " << session.Row(0);
    EXPECT_NE(source->file.find("testbestand.cpp"), std::string::npos) << source->file;
    int openLine = LineContaining(source->file, "OpenFile(Bestand, 128);");
    ASSERT_GT(openLine, 0) << source->file;
    EXPECT_GE(source->line, openLine + 1) << source->file << ":" << source->line;
    EXPECT_LE(source->line, openLine + 2) << source->file << ":" << source->line;
}
