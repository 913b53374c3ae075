// The terminal goes away while a program waits for Enter: the run ends with 255, as on SIGHUP,
// whichever of the two reaches the program first, and the terminal's end never counts as a key.
// Requests to end that keep coming while the run ends never end the process by their signal.

#include "harness/programs.h"
#include "harness/terminal_session.h"
#include "support/files.h"

#include <errno.h>
#include <signal.h>
#include <string.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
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

struct RequestToEnd {
    const char* name;
    int signalNumber;
};

TEST_CASE_NAMES(RequestToEnd)

class RequestsToEndKeptComing : public testing::TestWithParam<RequestToEnd> {};

// The signal sent over and over from the key wait until the process is gone, so that some come
// while the run ends: after the first has ended the run with 255, the others fall in every step of
// the end, the handlers' putting back included. Each round ends with 255, none by the signal.
TEST_P(RequestsToEndKeptComing, EndTheRunWith255AndNeverByTheSignal) {
    for (int round = 0; round < 10; ++round) {
        ScratchDirectory drive;
        TerminalSession session(ProgramIn(TESTBESTAND_PATH, drive.path()));
        ASSERT_TRUE(session.WaitForInputWait());
        // A descriptor of the process itself: a signal sent through it never reaches another
        // process that takes its number once it has been reaped.
        const int process = static_cast<int>(syscall(SYS_pidfd_open, session.Pid(), 0));
        ASSERT_GE(process, 0) << "pidfd_open: " << strerror(errno);
        std::atomic<bool> stop{false};
        std::thread sender([&] {
            const struct timespec pause = {0, 20 * 1000};
            while (!stop && syscall(SYS_pidfd_send_signal, process, GetParam().signalNumber, nullptr, 0) == 0)
                nanosleep(&pause, nullptr);
        });
        const testing::AssertionResult ended = session.WaitForExit();
        stop = true;
        sender.join();
        close(process);
        ASSERT_TRUE(ended);
        ASSERT_TRUE(session.ExitedWith(255)) << "round " << round;
    }
}

INSTANTIATE_TEST_SUITE_P(Signals, RequestsToEndKeptComing,
                         testing::Values(RequestToEnd{"Sigterm", SIGTERM}, RequestToEnd{"Sighup", SIGHUP}),
                         testnames::ByCaseName());

} // namespace
