// Output in frames: a line passed on is on the screen within a frame's time while the program goes
// on computing, and at once when the program waits for a key, stops, ends or is ended by a signal.

#include "harness/programs.h"
#include "harness/terminal_session.h"

#include <signal.h>

#include <chrono>
#include "support/test_names.h"

using namespace e2e;

namespace {

RunOptions FrameProgram(const char* what) {
    RunOptions options;
    options.program = FRAME_PROGRAM_PATH;
    options.environment = {{"FRAME", what}};
    return options;
}

testing::AssertionResult BothLinesShown(const TerminalSession& session) {
    if (session.Row(0) == "eerste regel" && session.Row(1) == "tweede regel")
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << session.Describe();
}

TEST(Frames, ALineShowsWhileTheProgramComputesWithoutOutput) {
    TerminalSession session(FrameProgram("compute"));
    ASSERT_TRUE(session.WaitForRow(1, "tweede regel", std::chrono::milliseconds(500)));
    EXPECT_TRUE(session.Running()) << "the program computes for 2 s";
    EXPECT_EQ(session.Row(2), "");
    ASSERT_TRUE(session.WaitForExit());
    EXPECT_TRUE(session.ExitedWith(0));
    EXPECT_EQ(session.Row(2), "klaar");
}

TEST(Frames, ALineWrittenJustBeforeAKeyWaitShowsWhenItBegins) {
    TerminalSession session(FrameProgram("wait"));
    ASSERT_TRUE(session.WaitForInputWait());
    EXPECT_TRUE(BothLinesShown(session));
    EXPECT_EQ(session.Cursor().row, 2);
    session.PressEnter();
    ASSERT_TRUE(session.WaitForExit());
    EXPECT_TRUE(session.ExitedWith(0));
}

struct EndCase {
    const char* name;
    const char* what;
    int exitCode;     // -1: ended by the signal
    int endingSignal; // when ended by one
};

TEST_CASE_NAMES(EndCase)

class FramesAtTheEnd : public testing::TestWithParam<EndCase> {};

// The frame thread ends with the process: only the end's own frame can show the pending line.
TEST_P(FramesAtTheEnd, ShowTheLineWrittenJustBefore) {
    TerminalSession session(FrameProgram(GetParam().what));
    ASSERT_TRUE(session.WaitForExit());
    EXPECT_TRUE(BothLinesShown(session));
    if (GetParam().exitCode >= 0)
        EXPECT_TRUE(session.ExitedWith(GetParam().exitCode));
    EXPECT_TRUE(session.ModesAsAtStart());
}

INSTANTIATE_TEST_SUITE_P(Ends, FramesAtTheEnd,
                         testing::Values(EndCase{"EndOfTheRun", "end", 0, 0},
                                         EndCase{"DivideErrorStop", "divide", 200, 0},
                                         EndCase{"EndingSignal", "signal", -1, SIGUSR1}),
                         testnames::ByCaseName());

} // namespace
