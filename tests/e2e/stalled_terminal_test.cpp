// A terminal that takes no more output while dirlijst writes: the operating system's Ctrl-C (SIGTERM
// or SIGHUP) still ends the run with 255, sent once or twice, and the terminal's modes are put back.
// The terminal stays full until the program has ended.

#include "harness/programs.h"
#include "harness/terminal_session.h"
#include "support/files.h"

#include <signal.h>
#include <stdio.h>
#include <time.h>
#include "support/test_names.h"

using namespace e2e;
using namespace testfiles;

namespace {

struct RequestCase {
    const char* name;
    int signalNumber;
    int times; // a second one comes while the first is still waiting to be acted on
};

TEST_CASE_NAMES(RequestCase)

class StalledTerminal : public testing::TestWithParam<RequestCase> {};

TEST_P(StalledTerminal, TheRequestToEndEndsTheRunWith255AndPutsTheModesBack) {
    ScratchDirectory drive;
    for (int i = 0; i < 3000; ++i) {
        char name[16];
        snprintf(name, sizeof name, "B%04d.DAT", i);
        WriteFile(drive / name, "");
    }
    TerminalSession session(ProgramIn(DIRLIJST_PATH, drive.path()));
    ASSERT_TRUE(session.WaitForBlockedOutput());
    for (int i = 0; i < GetParam().times; ++i) {
        if (i > 0) {
            const struct timespec pause = {0, 200 * 1000 * 1000};
            nanosleep(&pause, nullptr);
        }
        session.Signal(GetParam().signalNumber);
    }
    ASSERT_TRUE(session.WaitForExit(TerminalSession::defaultLimit, TerminalSession::Output::LeaveUnread));
    EXPECT_TRUE(session.ExitedWith(255));
    EXPECT_TRUE(session.ModesAsAtStart());
}

INSTANTIATE_TEST_SUITE_P(Cases, StalledTerminal,
                         testing::Values(RequestCase{"OneSigterm", SIGTERM, 1},
                                         RequestCase{"TwoSigterms", SIGTERM, 2},
                                         RequestCase{"OneSighup", SIGHUP, 1}),
                         testnames::ByCaseName());

} // namespace
