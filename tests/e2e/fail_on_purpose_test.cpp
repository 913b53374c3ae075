// DOSDIENSTEN_FAIL with the real programs in a pseudo-terminal: the teacher's classic cases (a
// read-only file, a full disk, no handle left) stop the run as the real failure would, the host's
// function is not run (or writes only the bytes that fit), and the trace marks the call as
// injected; the n-th call form; a value that is no rule ends with 254 before the first step.

#include "harness/programs.h"
#include "harness/terminal_session.h"
#include "support/files.h"
#include "support/test_names.h"

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

using namespace e2e;
using namespace testfiles;

namespace {

// The trace's lines of the function (its hexadecimal number at the start of the line), in order.
std::vector<std::string> CallLines(const std::string& trace, const std::string& function) {
    std::vector<std::string> lines;
    std::istringstream in(trace);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(function + " ", 0) == 0)
            lines.push_back(line);
    return lines;
}

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

struct ClassicCase {
    const char* name;
    const char* program;
    bool testDatBeforehand; // testbestand opens TEST.DAT when it is there, and creates it otherwise
    const char* rule;
    int stop;
    const char* injectedCall;  // the start of the call's line in the trace
    const char* injectedEnd;   // how that line ends
    const char* injectedNote;  // the line under it
    // The drive afterwards: its entries, and files with their bytes.
    std::vector<std::string> entries;
    std::vector<std::pair<std::string, std::string>> files;
};

void PrintTo(const ClassicCase& c, std::ostream* out) {
    *out << c.name;
}

class FailOnPurpose : public testing::TestWithParam<ClassicCase> {};

TEST_P(FailOnPurpose, StopsTheRunAsTheHostsFailureWouldAndTheTraceSaysSo) {
    const ClassicCase& c = GetParam();
    ScratchDirectory drive, traces;
    if (c.testDatBeforehand)
        WriteFile(drive / "TEST.DAT", "kept");
    const std::string trace = traces / "trace.txt";
    RunOptions options = ProgramIn(c.program, drive.path());
    options.environment = {{"DOSDIENSTEN_FAIL", c.rule}, {"DOSDIENSTEN_TRACE", trace}};
    TerminalSession session(options);
    ASSERT_TRUE(session.WaitForExit());
    EXPECT_TRUE(session.ExitedWith(c.stop));
    bool stopShown = false;
    for (int row = 0; row < 25 && !stopShown; ++row)
        if (std::optional<StopMessage> stop = ParseStopMessage(session.Row(row)))
            stopShown = stop->error == c.stop;
    EXPECT_TRUE(stopShown) << session.Describe();

    const std::string text = ReadFile(trace).value_or("");
    const std::string call(c.injectedCall, 3);
    std::vector<std::string> calls = CallLines(text, call);
    ASSERT_FALSE(calls.empty()) << text;
    const std::string& injected = calls.back();
    EXPECT_EQ(injected.rfind(c.injectedCall, 0), 0u) << injected;
    const size_t at = text.find(injected);
    const size_t noteAt = text.find('\n', at) + 1;
    std::string following = text.substr(noteAt);
    // A result that did not fit the line stands below it.
    if (!EndsWith(injected, c.injectedEnd)) {
        const std::string below = following.substr(0, following.find('\n'));
        EXPECT_TRUE(EndsWith(below, c.injectedEnd)) << injected << "\n" << below;
        following = following.substr(following.find('\n') + 1);
    }
    EXPECT_EQ(following.substr(0, following.find('\n')), std::string("         injected    ") + c.injectedNote);
    for (const std::string& other : std::vector<std::string>(calls.begin(), calls.end() - 1))
        EXPECT_EQ(other.find("(injected)"), std::string::npos) << other;

    EXPECT_EQ(Entries(drive.path()), c.entries);
    for (const auto& [name, bytes] : c.files)
        EXPECT_EQ(ReadFile(drive / name).value_or("(none)"), bytes) << name;
}

INSTANTIATE_TEST_SUITE_P(
    Classic, FailOnPurpose,
    testing::Values(
        // The file is read-only: opening it for reading and writing is refused, and so is making it.
        ClassicCase{"ReadOnlyOpen", TESTBESTAND_PATH, true, "3Dh:5", 5, "3Dh    OpenFile",
                    "error 5 AccessDenied (injected)", "DOSDIENSTEN_FAIL: error 5, the host's function not run",
                    {"TEST.DAT"}, {{"TEST.DAT", "kept"}}},
        ClassicCase{"ReadOnlyCreate", TESTBESTAND_PATH, false, "3Ch:5", 5, "3Ch    CreateFile",
                    "error 5 AccessDenied (injected)", "DOSDIENSTEN_FAIL: error 5, the host's function not run", {}, {}},
        // No handle is left.
        ClassicCase{"NoHandleOpen", TESTBESTAND_PATH, true, "3Dh:4", 4, "3Dh    OpenFile",
                    "error 4 TooManyOpenFiles (injected)", "DOSDIENSTEN_FAIL: error 4, the host's function not run",
                    {"TEST.DAT"}, {{"TEST.DAT", "kept"}}},
        ClassicCase{"NoHandleCreate", TESTBESTAND_PATH, false, "3Ch#*:4", 4, "3Ch    CreateFile",
                    "error 4 TooManyOpenFiles (injected)", "DOSDIENSTEN_FAIL: error 4, the host's function not run",
                    {}, {}},
        // The disk is full: the write answers fewer bytes with no error, and the services stop with 101.
        ClassicCase{"DiskFull", SCHIJFDEMO_PATH, false, "40h:short", 101, "40h    WriteHandle",
                    "0 bytes written (injected)",
                    "DOSDIENSTEN_FAIL: short: no byte of 33 moves, the host's function not run",
                    {"TEST"}, {{"TEST/BESTAND.DAT", ""}}},
        ClassicCase{"DiskFullAfterTenBytes", SCHIJFDEMO_PATH, false, "40h:short=10", 101, "40h    WriteHandle",
                    "10 bytes written (injected)", "DOSDIENSTEN_FAIL: short: the first 10 of 33 bytes at most",
                    {"TEST"}, {{"TEST/BESTAND.DAT", "Dit is tek"}}},
        // The n-th call: the first 3Bh is carried out, the second fails.
        ClassicCase{"SecondChangeDirectory", SCHIJFDEMO_PATH, false, "3Bh#2:3", 3, "3Bh    ChangeDirectory",
                    "error 3 PathNotFound (injected)", "DOSDIENSTEN_FAIL: error 3, the host's function not run",
                    {"TEST"}, {}},
        // A critical error for the first call that can fail, 39h: schijfdemo takes it for a directory
        // already there, and the 3Bh that follows fails for real, with 3.
        ClassicCase{"CriticalAnywhere", SCHIJFDEMO_PATH, false, "*:152", 3, "39h    MakeDirectory",
                    "error 152 DriveNotReady (injected)",
                    "DOSDIENSTEN_FAIL: error 152, the host's function not run", {}, {}}),
    [](const testing::TestParamInfo<ClassicCase>& info) { return std::string(info.param.name); });

// Without a trace the rule acts all the same, and with an empty value nothing is failed.
TEST(FailOnPurposeRun, ActsWithoutATraceAndNotWhenEmpty) {
    {
        ScratchDirectory drive;
        WriteFile(drive / "TEST.DAT", "kept");
        RunOptions options = ProgramIn(TESTBESTAND_PATH, drive.path());
        options.environment = {{"DOSDIENSTEN_FAIL", "3Dh:5"}};
        TerminalSession session(options);
        ASSERT_TRUE(session.WaitForExit());
        EXPECT_TRUE(session.ExitedWith(5));
        std::optional<StopMessage> stop = ParseStopMessage(session.Row(0));
        ASSERT_TRUE(stop) << session.Describe();
        EXPECT_EQ(stop->error, 5);
    }
    {
        ScratchDirectory drive;
        RunOptions options = ProgramIn(TESTBESTAND_PATH, drive.path());
        options.environment = {{"DOSDIENSTEN_FAIL", ""}};
        TerminalSession session(options);
        ASSERT_TRUE(session.WaitForInputWait());
        EXPECT_EQ(session.Row(0), "Nieuw bestand gemaakt");
        session.PressEnter();
        ASSERT_TRUE(session.WaitForExit());
        EXPECT_TRUE(session.ExitedWith(0));
        EXPECT_EQ(ReadFile(drive / "TEST.DAT"), "");
    }
}

struct MalformedCase {
    const char* value;
    const char* reason;
};

std::string CaseName(const MalformedCase& c) {
    return c.value;
}

TEST_CASE_NAMES(MalformedCase)

class FailOnPurposeMalformed : public testing::TestWithParam<MalformedCase> {};

// The reason on standard error (the terminal here), 254, and nothing of the program: no trace
// line of a call, no file made.
TEST_P(FailOnPurposeMalformed, EndsWith254BeforeTheFirstStep) {
    ScratchDirectory drive, traces;
    const std::string trace = traces / "trace.txt";
    RunOptions options = ProgramIn(TESTBESTAND_PATH, drive.path());
    options.environment = {{"DOSDIENSTEN_FAIL", GetParam().value}, {"DOSDIENSTEN_TRACE", trace}};
    options.columns = 250; // the message on one row
    TerminalSession session(options);
    ASSERT_TRUE(session.WaitForExit());
    EXPECT_TRUE(session.ExitedWith(254));
    EXPECT_EQ(session.Row(0), std::string("testbestand: DOSDIENSTEN_FAIL=") + GetParam().value + " is no rule: " +
                                  GetParam().reason +
                                  "; rules are FUNCTION[#N|#*]:ERROR|short[=N], separated by commas (3Dh:5, "
                                  "40h#2:short)");
    EXPECT_EQ(Entries(drive.path()), std::vector<std::string>{});
    EXPECT_FALSE(ReadFile(trace)) << "the trace was made before the rules were read";
}

INSTANTIATE_TEST_SUITE_P(
    Values, FailOnPurposeMalformed,
    testing::Values(
        MalformedCase{"3Dh:xyz", "the answer is an error (1 to 99, or 150 to 162) or short"},
        MalformedCase{"3Dh", "the function (and #N) is followed by : and what the call answers"},
        MalformedCase{"30h:5", "that function cannot fail with an error number (those from 39h can)"},
        MalformedCase{"3Dh:short", "only 3Fh and 40h can come back short"},
        MalformedCase{"3Dh#0:5", "after # comes the call's number (1 to 65535) or * for every call"},
        MalformedCase{"3Dh:5;40h:short",
                      "a rule goes on after what the call answers (rules are separated by commas)"}));

} // namespace
