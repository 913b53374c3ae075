// The harness itself, against the shell: what a scenario relies on must hold before any program's
// screen is believed.

#include "harness/programs.h"
#include "harness/terminal_session.h"
#include "support/files.h"
#include "support/sanitizers.h"

#include <gtest/gtest-spi.h>
#include <signal.h>
#include "support/test_names.h"

using namespace e2e;
using namespace testfiles;

namespace {

// The script is one argument after -c, so it needs no quoting beyond C++'s own: "\\r" in a literal
// reaches the shell's printf as \r. A test may still change the returned options before it starts
// a session.
RunOptions Shell(const std::string& script) {
    RunOptions options;
    options.program = "/bin/sh";
    options.arguments = {"-c", script};
    return options;
}

} // namespace

TEST(Harness, ShowsRowsAndCursorAndExitCode) {
    TerminalSession session(Shell("printf 'eins\\r\\nzwei\\r\\n'; exit 3"));
    ASSERT_TRUE(session.Started());
    ASSERT_TRUE(session.WaitForExit());
    EXPECT_TRUE(session.ExitedWith(3));
    EXPECT_EQ(session.Row(0), "eins");
    EXPECT_EQ(session.Row(1), "zwei");
    // Both lines end in CR LF, so the cursor rests at the start of the third row, index 2.
    EXPECT_EQ(session.Cursor().row, 2);
    EXPECT_EQ(session.Cursor().column, 0);
}

TEST(Harness, ReadsUtf8AndOtherSizes) {
    // The octal bytes are E2 96 91, the UTF-8 form of U+2591. No line end follows the x, so stty's
    // "10 40", rows before columns, lands on the same row.
    RunOptions options = Shell("printf '\\342\\226\\221x'; stty size");
    options.rows = 10;
    options.columns = 40;
    TerminalSession session(options);
    ASSERT_TRUE(session.WaitForExit());
    EXPECT_EQ(session.Row(0), "\u2591x10 40");
    EXPECT_EQ(session.screen().Cell(0, 0).text, "\u2591");
}

TEST(Harness, KeepsWhatScrollsOffTheTop) {
    RunOptions options = Shell("i=1; while [ $i -le 8 ]; do printf 'r%d\\r\\n' $i; i=$((i+1)); done");
    options.rows = 5;
    TerminalSession session(options);
    ASSERT_TRUE(session.WaitForExit());
    // Eight lines, each with its line end, need nine rows, the last for the cursor. On a screen of
    // five, four scroll off: r5 to r8 stay on rows 0 to 3 and row 4 is empty.
    EXPECT_EQ(session.Row(0), "r5");
    EXPECT_EQ(session.Row(3), "r8");
    EXPECT_EQ(session.screen().ScrolledOff(), (std::vector<std::string>{"r1", "r2", "r3", "r4"}));
}

TEST(Harness, RunsInTheGivenDirectoryWithOnlyTheGivenEnvironment) {
    ScratchDirectory scratch;
    RunOptions options = Shell("pwd; echo \"[$DOS_DRIVE_C][$DOS_DRIVE_D]\"");
    options.workingDirectory = scratch.path();
    options.environment = {{"DOS_DRIVE_D", "/d"}};
    TerminalSession session(options);
    ASSERT_TRUE(session.WaitForExit());
    EXPECT_EQ(session.Row(0), scratch.path());
    EXPECT_EQ(session.Row(1), "[][/d]");
}

TEST(Harness, RedirectsStandardOutputButKeepsTheTerminal) {
    ScratchDirectory scratch;
    // /dev/tty names the controlling terminal whatever descriptors 0 and 1 are, so these lines
    // reach the screen only if the program still has one.
    RunOptions options = Shell("echo to-file; echo to-terminal > /dev/tty; read x; echo \"[$x]\" > /dev/tty");
    options.standardOutputFile = scratch / "out.txt";
    options.standardInputFromNull = true;
    TerminalSession session(options);
    ASSERT_TRUE(session.WaitForExit());
    EXPECT_TRUE(session.ExitedWith(0));
    EXPECT_EQ(session.Row(0), "to-terminal");
    EXPECT_EQ(session.Row(1), "[]"); // standard input was empty
    // The file gets a bare line feed, since no terminal adds a carriage return.
    EXPECT_EQ(ReadFile(scratch / "out.txt"), "to-file\n");
}

TEST(Harness, NoticesTheWaitForInputAndTypes) {
    TerminalSession session(Shell("printf 'Naam? '; read naam; printf 'dag %s\\n' \"$naam\"; read x"));
    ASSERT_TRUE(session.WaitForInputWait());
    EXPECT_EQ(session.Row(0), "Naam?");
    session.Type("Ann\r");
    // The echoed Enter moves the cursor off the prompt's row, so the answer appears on row 1.
    ASSERT_TRUE(session.WaitForRow(1, "dag Ann"));
    ASSERT_TRUE(session.WaitForInputWait());
    session.PressEnter();
    ASSERT_TRUE(session.WaitForExit());
    EXPECT_TRUE(session.ExitedWith(0));
    EXPECT_TRUE(session.ModesAsAtStart());
}

TEST(Harness, InterruptKeyAndSignalsReachTheProgram) {
    // Being blocked in read means both traps are already set; a signal sent earlier could end the
    // shell before its handler exists. The different exit codes tell which trap ran.
    const std::string script = "trap 'echo int; exit 7' INT; trap 'echo term; exit 8' TERM; echo ready; "
                               "while :; do read x; done";
    {
        TerminalSession session(Shell(script));
        ASSERT_TRUE(session.WaitForInputWait());
        session.PressInterruptKey();
        ASSERT_TRUE(session.WaitForExit());
        EXPECT_TRUE(session.ExitedWith(7));
    }
    {
        TerminalSession session(Shell(script));
        ASSERT_TRUE(session.WaitForInputWait());
        session.Signal(SIGTERM);
        ASSERT_TRUE(session.WaitForExit());
        EXPECT_TRUE(session.ExitedWith(8));
    }
}

// Under a leader of the harness's own, the kernel's SIGHUP of a hang-up goes to the leader: the
// program sees only the end of its terminal.
TEST(Harness, RunsUnderASessionLeaderThatTakesTheHangUp) {
    // Exit code 9 would mean that SIGHUP reached the shell, 4 that read merely ended with its
    // terminal. The echoed $$ checks that Pid() names the shell and not its leader.
    RunOptions options = Shell("echo $$; trap 'exit 9' HUP; read x; exit 4");
    options.underSessionLeader = true;
    TerminalSession session(options);
    ASSERT_TRUE(session.WaitForInputWait());
    EXPECT_EQ(session.Row(0), std::to_string(session.Pid()));
    session.HangUp();
    ASSERT_TRUE(session.WaitForExit());
    EXPECT_TRUE(session.ExitedWith(4));
}

TEST(Harness, NoticesChangedTerminalModes) {
    TerminalSession session(Shell("stty -echo -icanon"));
    // The modes belong to the terminal and not to the process, so what stty changed can still be
    // seen after the exit.
    ASSERT_TRUE(session.WaitForExit());
    EXPECT_FALSE(session.ModesAsAtStart());
}

TEST(Harness, HoldsAProgramThatFillsTheTerminal) {
    TerminalSession session(Shell("i=0; while [ $i -lt 4000 ]; do echo line $i; i=$((i+1)); done"));
    ASSERT_TRUE(session.WaitForBlockedOutput());
    EXPECT_TRUE(session.Running());
    ASSERT_TRUE(session.WaitForExit());
    EXPECT_EQ(session.Row(23), "line 3999");
}

TEST(Harness, ReportsAProgramThatCannotStart) {
    // The constructor returns normally even when exec fails; the failure is learned from
    // Started().
    TerminalSession session(RunOptions{"/nonexistent/program"});
    EXPECT_FALSE(session.Started());
}

TEST(Harness, ReadsTheStopMessage) {
    auto message = ParseStopMessage("Runtime error 005 at 0000:1A2F.\r\n");
    ASSERT_TRUE(message);
    EXPECT_EQ(message->error, 5);
    EXPECT_EQ(message->location, 0x1A2Fu);
    // This text differs from the accepted one in two ways: the error number has one digit instead
    // of three, and the CR LF is missing.
    EXPECT_FALSE(ParseStopMessage("Runtime error 5 at 0000:1A2F."));
}

// A fault of the program under test fails the test that ran it: the sanitizer's report reaches the
// session, not the terminal. In the normal build the faults go unreported, and only the run without
// one is checked: it fails nothing.
struct FaultCase {
    const char* name;
    const char* fault;  // the test program's argument
    const char* report; // a part of the failure it causes; empty: none
};

TEST_CASE_NAMES(FaultCase)

class HarnessWithFault : public testing::TestWithParam<FaultCase> {
  protected:
    // The session is local so that its destructor, which raises the failure for a sanitizer's
    // report, runs before this function returns and so inside EXPECT_NONFATAL_FAILURE. The checks
    // here are EXPECTs because that macro wants exactly one failure, a nonfatal one: a wait that
    // ran out or text on row 0 would add a second and fail the test.
    static void RunToItsEnd(const char* fault) {
        TerminalSession session(RunOptions{FAULT_PATH, {fault}});
        EXPECT_TRUE(session.WaitForExit());
        EXPECT_EQ(session.Row(0), "") << "the report went to the terminal";
    }
};

TEST_P(HarnessWithFault, FailsTheTestByTheSanitizersReport) {
    const FaultCase& c = GetParam();
    // A case without a report runs directly, since the macro below would demand a failure. It
    // comes before the skip, so it runs in both builds.
    if (*c.report == '\0') {
        RunToItsEnd(c.fault);
        return;
    }
    if (!kSanitizerBuild)
        GTEST_SKIP() << "built without the sanitizers, which report the fault (preset asan)";
    EXPECT_NONFATAL_FAILURE(RunToItsEnd(c.fault), c.report);
}

// Each report is matched as a substring, so it holds just the fixed wording and none of the
// details that vary between runs.
INSTANTIATE_TEST_SUITE_P(
    Faults, HarnessWithFault,
    testing::Values(FaultCase{"None", "none", ""},
                    FaultCase{"HeapOverflow", "heap-overflow", "AddressSanitizer: heap-buffer-overflow"},
                    FaultCase{"SignedOverflow", "signed-overflow", "runtime error: signed integer overflow"}),
    testnames::ByCaseName());
