// The terminal goes away while a program waits for Enter: the run ends with 255, as on SIGHUP,
// whichever of the two reaches the program first, and the terminal's end never counts as a key.

#include "harness/programs.h"
#include "harness/terminal_session.h"
#include "support/files.h"

#include <signal.h>

#include <string>
#include <tuple>
#include "support/test_names.h"

using namespace e2e;
using namespace testfiles;

namespace {

enum class HangUp {
    // The program is the session's leader: the kernel ends the terminal and sends it SIGHUP.
    TerminalClosed,
    // Under a shell-like leader that takes the SIGHUP: the program sees only the terminal's end.
    TerminalClosedUnderALeader,
    SighupThenTerminalClosed,
    TerminalClosedUnderALeaderThenSighup,
};

struct HangUpCase {
    const char* name;
    HangUp how;
};

const HangUpCase hangUpCases[] = {
    {"TerminalClosed", HangUp::TerminalClosed},
    {"TerminalClosedUnderALeader", HangUp::TerminalClosedUnderALeader},
    {"SighupThenTerminalClosed", HangUp::SighupThenTerminalClosed},
    {"TerminalClosedUnderALeaderThenSighup", HangUp::TerminalClosedUnderALeaderThenSighup},
};

struct WaitingProgram {
    const char* name;
    const char* path;
};

const WaitingProgram waitingPrograms[] = {
    {"Testbestand", TESTBESTAND_PATH},
    {"Schijfdemo", SCHIJFDEMO_PATH},
};

TEST_CASE_NAMES(WaitingProgram)

TEST_CASE_NAMES(HangUpCase)

class HangUpDuringTheKeyWait : public testing::TestWithParam<std::tuple<WaitingProgram, HangUpCase>> {};

TEST_P(HangUpDuringTheKeyWait, EndsTheRunWith255) {
    const auto& [program, hangUp] = GetParam();
    ScratchDirectory drive;
    RunOptions options = ProgramIn(program.path, drive.path());
    options.underSessionLeader = hangUp.how == HangUp::TerminalClosedUnderALeader ||
                                 hangUp.how == HangUp::TerminalClosedUnderALeaderThenSighup;
    TerminalSession session(options);
    ASSERT_TRUE(session.WaitForInputWait());
    if (hangUp.how == HangUp::SighupThenTerminalClosed)
        session.Signal(SIGHUP);
    session.HangUp();
    if (hangUp.how == HangUp::TerminalClosedUnderALeaderThenSighup)
        session.Signal(SIGHUP);
    ASSERT_TRUE(session.WaitForExit());
    EXPECT_TRUE(session.ExitedWith(255));
}

INSTANTIATE_TEST_SUITE_P(Cases, HangUpDuringTheKeyWait,
                         testing::Combine(testing::ValuesIn(waitingPrograms), testing::ValuesIn(hangUpCases)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).name;
                         });

} // namespace
