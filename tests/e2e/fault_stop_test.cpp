// The divide-error and stack stops run from a signal handler: from the fault to the process's end
// they call no allocation, while they pass on pending output with a scroll and redraw the whole
// screen through the renderer's buffer, and with the trace on while they write its last lines. The
// program counts every allocation call of its process.

#include "fault_program/allocation_record.h"
#include "harness/kept_runs.h"
#include "harness/programs.h"
#include "harness/terminal_session.h"
#include "support/files.h"

#include <string.h>

#include <algorithm>
#include <string>
#include "support/test_names.h"

using namespace e2e;
using namespace testfiles;

namespace {

struct FaultCase {
    const char* name;
    const char* fault;
    int error;
    bool traced;
    bool kept = false; // the screens kept and the run recorded too
};

TEST_CASE_NAMES(FaultCase)

class FaultStop : public testing::TestWithParam<FaultCase> {};

TEST_P(FaultStop, CallsNoAllocationFromTheFaultToTheEnd) {
    if (FAULT_PROGRAM_UNDER_ASAN)
        GTEST_SKIP() << "AddressSanitizer brings its own allocator, which the program cannot count";
    ScratchDirectory directory;
    const std::string recordFile = directory / "record";
    WriteFile(recordFile, std::string(sizeof(AllocationRecord), '\0'));
    RunOptions options = ProgramIn(FAULT_PROGRAM_PATH, directory.path());
    options.environment = {{"FAULT", GetParam().fault}, {"FAULT_RECORD", recordFile}};
    const std::string trace = directory / "trace";
    if (GetParam().traced)
        options.environment.push_back({"DOSDIENSTEN_TRACE", trace});
    if (GetParam().kept) {
        options.environment.push_back({"DOSDIENSTEN_SCREEN", directory / "screens"});
        options.environment.push_back({"DOSDIENSTEN_RECORD", directory / "cast"});
    }
    options.rows = kLinesBeforeTheWait + 2;
    options.columns = 200; // a redraw of many times the renderer's buffer
    TerminalSession session(options);
    ASSERT_TRUE(session.WaitForInputWait());
    session.WriteFromElsewhere("\x1b[2J"); // blank: only the stop's redraw brings the rows back
    session.PressEnter();
    ASSERT_TRUE(session.WaitForExit());
    ASSERT_TRUE(session.ExitedWith(GetParam().error));

    // From the bottom: the stop message, the pending line, the empty typed line, the lines before.
    const int cursorRow = session.Cursor().row;
    ASSERT_EQ(cursorRow, options.rows - 1);
    std::optional<StopMessage> stop = ParseStopMessage(session.Row(cursorRow - 1));
    ASSERT_TRUE(stop) << session.Row(cursorRow - 1);
    EXPECT_EQ(stop->error, GetParam().error);
    EXPECT_EQ(session.Row(cursorRow - 2), "niet afgesloten");
    EXPECT_EQ(session.Row(cursorRow - 3), "");
    for (int row = cursorRow - 4, line = kLinesBeforeTheWait; row >= 0; --row, --line)
        EXPECT_EQ(session.Row(row), "regel " + std::to_string(line)) << "row " << row;

    const std::optional<std::string> bytes = ReadFile(recordFile);
    ASSERT_TRUE(bytes && bytes->size() == sizeof(AllocationRecord));
    AllocationRecord record;
    memcpy(&record, bytes->data(), sizeof record);
    EXPECT_EQ(record.afterProbe - record.beforeProbe, 4u) << "malloc, free, new and delete are counted";
    ASSERT_EQ(record.faultReached, 1u);
    EXPECT_EQ(record.calls, record.atFault) << "allocation calls after the fault";

    if (GetParam().traced) {
        const std::string text = ReadFile(trace).value_or("");
        const std::string code = std::to_string(GetParam().error);
        EXPECT_NE(text.find("\"Runtime error " + code + " at "), std::string::npos) << text;
        EXPECT_NE(text.find("return code " + code + " "), std::string::npos) << text;
        EXPECT_EQ(text.back(), '\n') << "the last line whole";
    }
    if (GetParam().kept) {
        const std::vector<KeptScreen> screens = KeptScreensIn(ReadFile(directory / "screens").value_or(""));
        ASSERT_EQ(screens.size(), 2u);
        EXPECT_EQ(screens[1].heading, "-- end, exit code " + std::to_string(GetParam().error) + " --");
        EXPECT_NE(std::find(screens[1].rows.begin(), screens[1].rows.end(), "niet afgesloten"), screens[1].rows.end());
        const Cast cast = ParseCast(ReadFile(directory / "cast").value_or(""));
        EXPECT_EQ(cast.problem, "");
        ASSERT_FALSE(cast.events.empty());
        EXPECT_EQ(cast.events.back().data, "4Ch Terminate") << "the end's marker last";
    }
}

INSTANTIATE_TEST_SUITE_P(Stops, FaultStop,
                         testing::Values(FaultCase{"DivideError", "divide", 200, false},
                                         FaultCase{"StackOverflow", "stack", 202, false},
                                         FaultCase{"DivideErrorTraced", "divide", 200, true},
                                         FaultCase{"StackOverflowTraced", "stack", 202, true},
                                         FaultCase{"DivideErrorKept", "divide", 200, true, true},
                                         FaultCase{"StackOverflowKept", "stack", 202, true, true}),
                         testnames::ByCaseName());

} // namespace
