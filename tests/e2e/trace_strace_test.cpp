// The trace against strace: a program run with and without DOSDIENSTEN_TRACE makes the same system
// calls on the drive's files and directories (descriptors renumbered), apart from the trace file's
// own; sends the terminal the same bytes (without strace); and every call strace shows on the drive after the set-up
// stands in the trace under its MS-DOS call, by the kernel's name. Debian 12's strace names some
// calls by number or otherwise, mapped here: syscall_0x1d0 getxattrat, syscall_0x1cf setxattrat,
// syscall_0x1c4 fchmodat2, newfstatat fstatat.

#include "harness/programs.h"
#include "harness/terminal_session.h"
#include "support/files.h"
#include "support/sanitizers.h"

#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <regex>
#include <set>
#include <sstream>
#include "support/test_names.h"

using namespace e2e;
using namespace testfiles;

namespace {

const char* const kStrace = "/usr/bin/strace";

struct Call {
    std::string name;
    std::string arguments; // as strace shows them
    std::string result;
};

// The main thread's finished calls, in order; a call another thread interrupted (strace's
// "<unfinished ...>" and "<... resumed>") joined again.
std::vector<Call> StraceCalls(const std::string& file) {
    std::vector<Call> calls;
    std::istringstream in(ReadFile(file).value_or(""));
    static const std::regex finished(R"(^(\d+) +([a-z_0-9]+)\((.*)\) += (.*)$)");
    static const std::regex unfinished(R"(^(\d+) +(.*) <unfinished \.\.\.>$)");
    static const std::regex resumed(R"(^(\d+) +<\.\.\. [a-z_0-9]+ resumed>(.*)$)");
    std::map<std::string, std::string> begun; // by thread
    std::string mainPid;
    for (std::string line; std::getline(in, line);) {
        std::smatch match;
        if (std::regex_match(line, match, unfinished)) {
            begun[match[1]] = match[2];
            continue;
        }
        if (std::regex_match(line, match, resumed)) {
            line = std::string(match[1]) + " " + begun[match[1]] + std::string(match[2]);
            begun.erase(match[1]);
        }
        if (!std::regex_match(line, match, finished))
            continue;
        if (mainPid.empty())
            mainPid = match[1];
        if (match[1] != mainPid)
            continue;
        calls.push_back({match[2], match[3], match[4]});
    }
    return calls;
}

std::string KernelName(const std::string& strace) {
    static const std::map<std::string, std::string> names = {{"syscall_0x1d0", "getxattrat"},
                                                              {"syscall_0x1cf", "setxattrat"},
                                                              {"syscall_0x1c4", "fchmodat2"},
                                                              {"newfstatat", "fstatat"}};
    auto found = names.find(strace);
    return found != names.end() ? found->second : strace;
}

// A descriptor or a count as strace shows it, in decimal or (for a call it knows by number only)
// in hexadecimal; -1 for anything else.
int Number(const std::string& text) {
    if (text.rfind("0x", 0) == 0 && text.size() > 2 && text.size() <= 6)
        return static_cast<int>(std::stol(text, nullptr, 16));
    return text.empty() || !isdigit(static_cast<unsigned char>(text[0])) ? -1 : std::stoi(text);
}

// The calls on the drive: by a descriptor the layer opened on it, or by a path inside it. Their
// descriptors renumbered in the order they appear; what only a run's memory holds (addresses, the
// contents of a status) left out.
std::vector<std::string> DriveCalls(const std::vector<Call>& calls, const std::string& drive,
                                    std::vector<std::string>* names = nullptr) {
    std::set<int> onDrive;
    std::map<int, int> renumbered;
    auto label = [&](int fd) {
        if (!renumbered.count(fd))
            renumbered[fd] = static_cast<int>(renumbered.size()) + 1;
        return "d" + std::to_string(renumbered[fd]);
    };
    std::vector<std::string> kept;
    for (const Call& call : calls) {
        const size_t comma = call.arguments.find(',');
        const std::string first = call.arguments.substr(0, comma);
        const int fd = Number(first);
        const bool byPath = call.arguments.find("\"" + drive) != std::string::npos;
        if (!(fd >= 0 && onDrive.count(fd)) && !byPath)
            continue;
        const int result = Number(call.result);
        if (result >= 0 && (call.name == "openat" || call.name == "fcntl"))
            onDrive.insert(result);
        std::string rest = comma == std::string::npos ? "" : call.arguments.substr(comma);
        if (call.name == "renameat2" || call.name == "renameat") {
            // The new name's directory, the third argument.
            std::smatch to;
            if (std::regex_search(rest, to, std::regex(R"(^(, "[^"]*", )([0-9]+))")))
                rest = std::string(to[1]) + label(std::stoi(to[2])) + std::string(to.suffix());
        }
        rest = std::regex_replace(rest, std::regex(R"(0x[0-9a-f]+)"), "ADDRESS");
        rest = std::regex_replace(rest, std::regex(R"(\{[^}]*\})"), "{...}");
        rest = std::regex_replace(rest, std::regex(R"(/\* [0-9]+ entries \*/)"), "");
        std::string line = call.name + "(" + (fd >= 0 ? label(fd) : first) + rest + ") = ";
        line += result >= 0 && (call.name == "openat" || call.name == "fcntl") ? label(result) : call.result;
        kept.push_back(line);
        if (names != nullptr)
            names->push_back(KernelName(call.name));
        if (call.name == "close" && fd >= 0) {
            onDrive.erase(fd);
            renumbered.erase(fd);
        }
    }
    return kept;
}

// The host calls under the trace's MS-DOS lines, in order, folded repeats unfolded.
std::vector<std::string> TracedHostCalls(const std::string& file) {
    std::vector<std::string> names;
    std::istringstream in(ReadFile(file).value_or(""));
    static const std::regex host(R"(^ {9}([a-z_0-9]+) +(.*)$)");
    static const std::regex repeats(R"( x([0-9]+)( |$))");
    for (std::string line; std::getline(in, line);) {
        std::smatch match;
        if (!std::regex_match(line, match, host))
            continue;
        const std::string name = match[1];
        const std::string rest = match[2];
        if (name == "layer" || name == "critical" || name == "in" || name == "out" || name == "exit_group" ||
            (name == "write" && rest.rfind("fd 1,", 0) == 0))
            continue;
        std::smatch count;
        int times = std::regex_search(rest, count, repeats) ? std::stoi(count[1]) : 1;
        for (int i = 0; i < times; ++i)
            names.push_back(name);
    }
    return names;
}

struct Scenario {
    const char* name;
    const char* program;
    void (*prepare)(const std::string& drive);
};

TEST_CASE_NAMES(Scenario)

void Nothing(const std::string&) {}
void ReadOnlyTestDat(const std::string& drive) {
    WriteFile(drive + "/TEST.DAT", "");
    chmod((drive + "/TEST.DAT").c_str(), 0444);
}
void ThreeFiles(const std::string& drive) {
    for (const char* name : {"EEN.TXT", "TWEE.TXT", "lange naam.tekst"}) {
        WriteFile(drive + "/" + name, name);
        SetLocalModificationTime(drive + "/" + name, 2001, 5, 6, 7, 8, 10); // the same in every run
    }
}

struct StracedRun {
    std::vector<Call> calls;
    int exitCode = -1;
};

StracedRun Straced(const Scenario& scenario, bool traced, const std::string& traceFile) {
    ScratchDirectory drive, output;
    scenario.prepare(drive.path());
    RunOptions options = ProgramIn(scenario.program, drive.path());
    const std::string straceFile = output / "strace.txt";
    options.program = kStrace;
    options.arguments = {"-f", "-qq", "-o", straceFile, scenario.program};
    if (traced)
        options.environment.push_back({"DOSDIENSTEN_TRACE", traceFile});
    // The harness cannot see a key wait through strace: Enter is there before the start.
    options.typedBeforeStart = "\r";
    StracedRun run;
    {
        TerminalSession session(options);
        EXPECT_TRUE(session.WaitForExit());
        run.exitCode = session.ExitCode();
    }
    // The drive's path as the calls name it, the same in both runs.
    std::vector<Call> calls = StraceCalls(straceFile);
    for (Call& call : calls) {
        size_t at;
        while ((at = call.arguments.find(drive.path())) != std::string::npos)
            call.arguments.replace(at, drive.path().size(), "DRIVE");
        if (!traceFile.empty())
            while ((at = call.arguments.find(traceFile)) != std::string::npos)
                call.arguments.replace(at, traceFile.size(), "TRACE");
    }
    run.calls = std::move(calls);
    return run;
}

// The bytes a run sends the terminal and its screen at the end, without strace, which slows a run
// enough to split its output into frames of its own timing.
struct TerminalRun {
    std::string bytes;
    std::string shown;
};

// What the terminal shows: the rows scrolled off, every row, each cell's colours and attributes
// where they are not the terminal's own. Not the cursor: the Enter typed before the start is
// echoed, or not, as the line discipline takes it before or after the program's raw mode.
std::string Shown(const Screen& screen) {
    std::string shown;
    for (const std::string& row : screen.ScrolledOff())
        shown += "scrolled off |" + row + "|\n";
    for (int row = 0; row < screen.Rows(); ++row)
        shown += std::to_string(row) + " |" + screen.Row(row) + "|\n";
    for (int row = 0; row < screen.Rows(); ++row)
        for (int column = 0; column < screen.Columns(); ++column) {
            const ScreenCell cell = screen.Cell(row, column);
            if (!cell.defaultColours || !cell.plain)
                shown += "cell " + std::to_string(row) + "," + std::to_string(column) + ": " + cell.style + "\n";
        }
    return shown;
}
TerminalRun OnTerminal(const Scenario& scenario, bool traced) {
    ScratchDirectory drive, traces;
    scenario.prepare(drive.path());
    RunOptions options = ProgramIn(scenario.program, drive.path());
    if (traced)
        options.environment.push_back({"DOSDIENSTEN_TRACE", traces / "trace.txt"});
    options.typedBeforeStart = "\r";
    TerminalSession session(options);
    EXPECT_TRUE(session.WaitForExit());
    return TerminalRun{session.screen().Received(), Shown(session.screen())};
}

class TraceAgainstStrace : public testing::TestWithParam<Scenario> {};

TEST_P(TraceAgainstStrace, SameDriveCallsAndTerminalBytesAndEveryCallTraced) {
    if (access(kStrace, X_OK) != 0)
        GTEST_SKIP() << "strace is not installed";
    if (kSanitizerBuild)
        GTEST_SKIP() << "the sanitizers' own calls differ between runs";
    ScratchDirectory traces;
    const std::string traceFile = traces / "trace.txt";
    const StracedRun plain = Straced(GetParam(), false, "");
    const StracedRun traced = Straced(GetParam(), true, traceFile);
    EXPECT_EQ(plain.exitCode, traced.exitCode);
    // The same screen always; the same bytes in one of three tries, as a machine under load may
    // split a run's output into frames at other moments.
    bool sameBytes = false;
    for (int attempt = 0; attempt < 3 && !sameBytes; ++attempt) {
        const TerminalRun without = OnTerminal(GetParam(), false), with = OnTerminal(GetParam(), true);
        EXPECT_EQ(without.shown, with.shown);
        sameBytes = without.bytes == with.bytes;
        if (!sameBytes && attempt == 2)
            EXPECT_EQ(without.bytes, with.bytes);
    }

    const std::vector<std::string> without = DriveCalls(plain.calls, "DRIVE");
    std::vector<std::string> names;
    const std::vector<std::string> with = DriveCalls(traced.calls, "DRIVE", &names);
    for (size_t i = 0; i < without.size() && i < with.size(); ++i)
        if (without[i] != with[i]) {
            std::string around;
            for (size_t j = i >= 8 ? i - 8 : 0; j < i + 4 && j < without.size() && j < with.size(); ++j)
                around += "\n  " + without[j] + "  |  " + with[j];
            ADD_FAILURE() << "call " << i << " differs:" << around;
            break;
        }
    EXPECT_EQ(without.size(), with.size());
    ASSERT_FALSE(with.empty());

    // Every call on the drive after the set-up opened the drive's directory, by name, in order.
    const std::vector<std::string> inTrace = TracedHostCalls(traceFile);
    ASSERT_LE(inTrace.size(), names.size());
    const size_t setUp = names.size() - inTrace.size();
    EXPECT_LE(setUp, 6u) << "calls before the first MS-DOS call";
    EXPECT_EQ(std::vector<std::string>(names.begin() + static_cast<long>(setUp), names.end()), inTrace);

    const std::string trace = ReadFile(traceFile).value_or("");
    std::istringstream lines(trace);
    for (std::string line; std::getline(lines, line);) {
        EXPECT_LE(line.size(), 100u) << line;
        EXPECT_EQ(line.find(" or "), std::string::npos) << line;
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, TraceAgainstStrace,
                         testing::Values(Scenario{"schijfdemo", SCHIJFDEMO_PATH, Nothing},
                                         Scenario{"dirlijst", DIRLIJST_PATH, ThreeFiles},
                                         Scenario{"testbestand", TESTBESTAND_PATH, Nothing},
                                         Scenario{"testbestand_readonly", TESTBESTAND_PATH, ReadOnlyTestDat}),
                         testnames::ByCaseName());

} // namespace
