// The trace of DOSDIENSTEN_TRACE, read back: schijfdemo's calls in the order of its numbered steps,
// each with the host calls it made under it; a failing rename with the layer's reason and the stop;
// Ctrl-Break at the wait; a drive that is not ready; a blocked link, which nothing follows; runs
// under descriptor pressure, which the trace does not change; and a trace file that cannot be made,
// which ends the run with 254 before its first step.

#include "harness/programs.h"
#include "harness/terminal_session.h"
#include "support/files.h"
#include "support/sanitizers.h"

#include <sys/stat.h>
#include <unistd.h>

#include <regex>
#include <sstream>

using namespace e2e;
using namespace testfiles;

namespace {

// The fields of one expected line, in order; blanks of any number stand between them. In a field,
// {N} is a number, {DRIVE} the drive's host directory, {TIME} a date and time, {HEX} a word in hex.
using Line = std::vector<std::string>;

std::string Escaped(const std::string& text) {
    static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
    return std::regex_replace(text, special, R"(\$&)");
}

std::string PatternOf(const Line& fields, const std::string& drive) {
    static const std::regex hole(R"(\{(N|DRIVE|TIME|HEX)\})");
    std::string pattern = R"(^\s*)";
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            pattern += R"(\s+)";
        std::string rest = fields[i];
        for (std::smatch match; std::regex_search(rest, match, hole); rest = match.suffix()) {
            pattern += Escaped(match.prefix());
            const std::string name = match[1];
            pattern += name == "N"       ? "[0-9]+"
                       : name == "DRIVE" ? Escaped(drive)
                       : name == "TIME"  ? "[0-9]{2}-[0-9]{2}-[0-9]{4} [0-9]{2}:[0-9]{2}:[0-9]{2}"
                                         : "[0-9A-F]{4}";
        }
        pattern += Escaped(rest);
    }
    return pattern + "$";
}

std::vector<std::string> TraceLines(const std::string& file) {
    std::vector<std::string> lines;
    std::istringstream in(ReadFile(file).value_or(""));
    for (std::string line; std::getline(in, line);)
        if (line.rfind("#", 0) != 0)
            lines.push_back(line);
    return lines;
}

testing::AssertionResult Matches(const std::vector<std::string>& lines, const std::vector<Line>& expected,
                                 const std::string& drive) {
    std::ostringstream whole;
    for (const std::string& line : lines)
        whole << "  " << line << "\n";
    for (size_t i = 0; i < expected.size() || i < lines.size(); ++i) {
        if (i >= lines.size() || i >= expected.size() ||
            !std::regex_match(lines[i], std::regex(PatternOf(expected[i], drive))))
            return testing::AssertionFailure()
                   << "line " << i + 1 << " is not "
                   << (i < expected.size() ? PatternOf(expected[i], drive) : "") << "\nthe trace:\n"
                   << whole.str();
    }
    return testing::AssertionSuccess();
}

// The last lines of the trace.
std::vector<std::string> Tail(const std::vector<std::string>& lines, size_t count) {
    return {lines.end() - static_cast<long>(std::min(count, lines.size())), lines.end()};
}

Line ScreenLine(const std::string& characters, int cursorRow) {
    return {"screen", characters, "cursor at row " + std::to_string(cursorRow) + ", column 1"};
}

// A call's line and the lines under it, up to the next call's.
struct TracedCall {
    std::string line;
    std::vector<std::string> below;
    std::string Below() const {
        std::string all;
        for (const std::string& text : below)
            all += text + "\n";
        return all;
    }
    // The same with a wrapped line joined again and every run of blanks made one.
    std::string Joined() const {
        std::string all;
        for (const std::string& text : below) {
            const bool continued = text.rfind(std::string(21, ' '), 0) == 0;
            all += (continued ? "" : "\n") + std::regex_replace(text, std::regex(" +"), " ");
        }
        return all;
    }
};

bool IsCallLine(const std::string& line) {
    return std::regex_search(line, std::regex("^[0-9A-F]{2,4}h "));
}

std::vector<TracedCall> Calls(const std::vector<std::string>& lines) {
    std::vector<TracedCall> calls;
    for (const std::string& line : lines) {
        if (IsCallLine(line))
            calls.push_back({line, {}});
        else if (!calls.empty() && line.rfind("       screen", 0) != 0 && line.rfind("       ", 0) == 0)
            calls.back().below.push_back(line);
    }
    return calls;
}

// schijfdemo's calls on a drive without C:\TEST, by function and name, in the order of its steps.
const std::vector<std::string> kSchijfdemoCalls = {
    "36h GetDriveFigures", "36h GetDriveFigures", "39h MakeDirectory", "0Eh SelectDrive",
    "19h CurrentDrive",    "3Bh ChangeDirectory", "3Ch CreateFile",    "40h WriteHandle",
    "3Eh CloseHandle",     "1Ah SetTransferArea", "4Eh FindFirst",     "1Ah SetTransferArea",
    "4Fh FindNext",        "3Dh OpenFile",        "56h RenameFile",    "1Ah SetTransferArea",
    "4Eh FindFirst",       "1Ah SetTransferArea", "4Fh FindNext",      "19h CurrentDrive",
    "47h GetCurrentDirectory", "4301h SetAttributes", "1Ah SetTransferArea", "4Eh FindFirst",
    "1Ah SetTransferArea", "4Eh FindFirst",       "1Ah SetTransferArea", "4Fh FindNext",
    "4300h GetAttributes", "41h DeleteFile",      "1Ah SetTransferArea", "4Eh FindFirst",
    "3Bh ChangeDirectory", "3Ah RemoveDirectory", "4Ch Terminate",
};

std::string FunctionAndName(const std::string& line) {
    std::istringstream in(line);
    std::string function, name;
    in >> function >> name;
    return function + " " + name;
}

struct TracedRun {
    ScratchDirectory drive, traces;
    std::string trace = traces / "trace.txt";

    RunOptions Options(const char* program) {
        RunOptions options = ProgramIn(program, drive.path());
        options.environment = {{"DOSDIENSTEN_TRACE", trace}};
        return options;
    }
};

} // namespace

TEST(Trace, ShowsEachCallAndTheHostCallsItMadeUnderIt) {
    TracedRun run;
    TerminalSession session(run.Options(SCHIJFDEMO_PATH));
    ASSERT_TRUE(session.WaitForInputWait());
    session.PressEnter();
    ASSERT_TRUE(session.WaitForExit());
    ASSERT_TRUE(session.ExitedWith(0));

    const std::vector<std::string> lines = TraceLines(run.trace);
    const std::vector<TracedCall> calls = Calls(lines);
    std::vector<std::string> order;
    for (const TracedCall& call : calls)
        order.push_back(FunctionAndName(call.line));
    EXPECT_EQ(order, kSchijfdemoCalls);
    const std::string drive = Escaped(run.drive.path());
    // Each call with a host call it must show, by the kernel's name, acting in the directory named.
    const std::vector<std::pair<std::string, std::string>> shown = {
        {"36h", "fstatfs +" + drive + " = 0"},
        {"39h", "mkdirat +" + drive + " \"TEST\" 0777 = 0"},
        {"3Ch", "openat +" + drive + "/TEST \"BESTAND.DAT\" O_RDWR\\|O_CREAT\\|O_TRUNC\\|O_NOFOLLOW\\|O_CLOEXEC\\s+= [0-9]+"},
        {"40h", "write +" + drive + "/TEST/BESTAND.DAT, 33 bytes = 33"},
        {"3Eh", "close +" + drive + "/TEST/BESTAND.DAT = 0"},
        {"4Eh", "getdents64 +" + drive + "/TEST"},
        {"56h", "renameat2 +" + drive + "/TEST \"BESTAND.DAT\"\\s+to\\s+\"BESTAND.TXT\"\\s+RENAME_NOREPLACE\\s+= 0"},
        {"4301h", "setxattrat +" + drive + "/TEST \"BESTAND.TXT\" AT_SYMLINK_NOFOLLOW user.DOSATTRIB\\s+= 0, wrote\\s+\"0x2\""},
        {"4300h", "getxattrat +" + drive + "/TEST \"BESTAND.TXT\" AT_SYMLINK_NOFOLLOW user.DOSATTRIB\\s+= 3\\s+\"0x2\""},
        {"41h", "unlinkat +" + drive + "/TEST \"BESTAND.TXT\" 0 = 0"},
        {"3Ah", "unlinkat +" + drive + " \"TEST\" AT_REMOVEDIR = 0"},
        {"4Ch", "exit_group +0"},
        {"19h", "layer +no host call: the layer keeps the current drive"},
    };
    for (const auto& [function, host] : shown) {
        bool found = false;
        for (const TracedCall& call : calls)
            if (call.line.rfind(function + " ", 0) == 0 && std::regex_search(call.Joined(), std::regex(host)))
                found = true;
        EXPECT_TRUE(found) << function << " without " << host << "\nthe trace:\n" << ReadFile(run.trace).value_or("");
    }
    for (const std::string& line : lines) {
        EXPECT_LE(line.size(), 100u) << line;
        EXPECT_EQ(line.find(" or "), std::string::npos) << line;
    }
    std::istringstream whole(ReadFile(run.trace).value_or(""));
    std::string first;
    std::getline(whole, first);
    EXPECT_EQ(first, "# schijfdemo: every MS-DOS function call, and under it what the host did for it");
}

TEST(Trace, ShowsTheFailingRenameItsReasonAndTheStop) {
    TracedRun run;
    MakeDirectory(run.drive / "TEST");
    WriteFile(run.drive / "TEST/BESTAND.TXT", "oud");
    TerminalSession session(run.Options(SCHIJFDEMO_PATH));
    ASSERT_TRUE(session.WaitForExit());
    ASSERT_TRUE(session.ExitedWith(5));
    std::optional<StopMessage> stop = ParseStopMessage(session.Row(8));
    ASSERT_TRUE(stop) << session.Row(8);

    const std::vector<TracedCall> calls = Calls(TraceLines(run.trace));
    ASSERT_GE(calls.size(), 2u);
    ASSERT_GE(calls.size(), 3u);
    const TracedCall& rename = calls[calls.size() - 3]; // before the stop's 06h and 4Ch
    EXPECT_TRUE(std::regex_search(rename.line, std::regex(R"(^56h +RenameFile .* error 5 AccessDenied$)")))
        << rename.line;
    EXPECT_NE(rename.Below().find("layer       the new name is there: not replaced"), std::string::npos)
        << rename.Below();
    EXPECT_EQ(rename.Below().find("renameat"), std::string::npos) << rename.Below();
    char location[10];
    snprintf(location, sizeof location, "%04X:%04X", stop->location >> 16, stop->location & 0xFFFF);
    EXPECT_TRUE(Matches(Tail(TraceLines(run.trace), 4),
                        {{"06h", "WriteCharacter",
                          "\"Runtime error 005 at " + std::string(location) + ".\" CR LF", "33 calls"},
                         {"write", "fd 1, a byte each = 1 x33"},
                         {"4Ch", "Terminate", "return code 5", "the run ends after its stop"},
                         {"exit_group", "5"}},
                        run.drive.path()));
}

TEST(Trace, ShowsCtrlBreakAtTheWaitAndTheEndWith255) {
    TracedRun run;
    TerminalSession session(run.Options(SCHIJFDEMO_PATH));
    ASSERT_TRUE(session.WaitForInputWait());
    session.PressInterruptKey();
    ASSERT_TRUE(session.WaitForExit());
    ASSERT_TRUE(session.ExitedWith(255));
    EXPECT_TRUE(Matches(Tail(TraceLines(run.trace), 4),
                        {{"Ctrl-Break", "SIGINT, the terminal's interrupt key"},
                         ScreenLine("2 characters on row 24, scrolled 1", 25),
                         {"4Ch", "Terminate", "return code 255", "the run ends after Ctrl-Break"},
                         {"exit_group", "255"}},
                        run.drive.path()));
}

// Every call on the drive meets the critical error "not ready"; the change of directory stops the run.
TEST(Trace, ShowsTheCriticalErrorsOfADriveThatIsNotReady) {
    TracedRun run;
    RunOptions options = run.Options(SCHIJFDEMO_PATH);
    const std::string missing = run.drive / "weg";
    options.environment.push_back({"DOS_DRIVE_C", missing});
    TerminalSession session(options);
    ASSERT_TRUE(session.WaitForExit());
    ASSERT_TRUE(session.ExitedWith(152));
    const std::vector<TracedCall> calls = Calls(TraceLines(run.trace));
    std::vector<std::string> order;
    for (const TracedCall& call : calls)
        order.push_back(FunctionAndName(call.line));
    EXPECT_EQ(order, (std::vector<std::string>{"36h GetDriveFigures", "36h GetDriveFigures", "39h MakeDirectory",
                                               "0Eh SelectDrive", "19h CurrentDrive", "3Bh ChangeDirectory",
                                               "06h WriteCharacter", "4Ch Terminate"}));
    for (size_t i : {2u, 5u}) {
        EXPECT_NE(calls[i].line.find("error 152 DriveNotReady"), std::string::npos) << calls[i].line;
        EXPECT_NE(calls[i].Below().find("layer       the drive's directory is missing"), std::string::npos)
            << calls[i].Below();
        EXPECT_NE(calls[i].Below().find("critical    error 152 DriveNotReady: the call fails, no prompt"),
                  std::string::npos)
            << calls[i].Below();
    }
    EXPECT_NE(calls[0].line.find("FFFFh"), std::string::npos) << calls[0].line;
}

// A link that leads outside the drive is followed by no call, the trace's included: nothing of the
// outside file shows, and the reason is the blocked link's.
TEST(Trace, ABlockedLinkIsFollowedByNoCallAndNamedAsTheReason) {
    TracedRun run;
    ScratchDirectory outside;
    WriteFile(outside / "SECRET.TXT", "geheim");
    ASSERT_EQ(chmod((outside / "SECRET.TXT").c_str(), 0444), 0);
    ASSERT_EQ(symlink((outside / "SECRET.TXT").c_str(), (run.drive / "TEST.DAT").c_str()), 0);
    TerminalSession session(run.Options(TESTBESTAND_PATH));
    ASSERT_TRUE(session.WaitForExit());
    const std::string trace = ReadFile(run.trace).value_or("");
    EXPECT_EQ(trace.find(outside.path()), std::string::npos) << trace;
    EXPECT_EQ(trace.find("kept by the layer"), std::string::npos) << trace;
    EXPECT_NE(trace.find("layer       a link that leads outside the drive, dangles or loops: never followed"),
              std::string::npos)
        << trace;
}

// A directory link on the way that leads outside the drive: the change of directory fails with 5,
// and the trace gives the blocked link as the reason, not a missing directory.
TEST(Trace, ABlockedDirectoryLinkOnTheWayIsTheReasonGiven) {
    TracedRun run;
    ScratchDirectory outside;
    ASSERT_EQ(symlink(outside.path().c_str(), (run.drive / "TEST").c_str()), 0);
    TerminalSession session(run.Options(SCHIJFDEMO_PATH));
    ASSERT_TRUE(session.WaitForExit());
    EXPECT_TRUE(session.ExitedWith(5));
    bool seen = false;
    for (const TracedCall& call : Calls(TraceLines(run.trace)))
        if (call.line.rfind("3Bh", 0) == 0) {
            seen = true;
            EXPECT_NE(call.line.find("error 5 AccessDenied"), std::string::npos) << call.line;
            EXPECT_NE(call.Below().find("a link that leads outside the drive"), std::string::npos) << call.Below();
            EXPECT_EQ(call.Below().find("missing"), std::string::npos) << call.Below();
        }
    EXPECT_TRUE(seen);
    EXPECT_EQ(ReadFile(run.trace).value_or("").find(outside.path()), std::string::npos);
}

// The trace takes no descriptor but its file's: with one more allowed for it, a traced run ends as
// the run without the trace does, at every limit. A search that then gets no descriptor shows the
// call that failed and its errno.
TEST(Trace, ChangesNoRunsEndUnderDescriptorPressure) {
    if (access("/usr/bin/prlimit", X_OK) != 0)
        GTEST_SKIP() << "util-linux's prlimit is not installed";
    if (kSanitizerBuild)
        GTEST_SKIP() << "the sanitizers need descriptors of their own for their reports";
    for (const char* program : {SCHIJFDEMO_PATH, TESTBESTAND_PATH}) {
        for (int limit = 5; limit <= 22; ++limit) {
            SCOPED_TRACE(std::string(program) + " --nofile=" + std::to_string(limit));
            int ends[2];
            for (bool traced : {false, true}) {
                TracedRun run;
                RunOptions options = traced ? run.Options(program) : ProgramIn(program, run.drive.path());
                options.arguments = {"--nofile=" + std::to_string(limit + (traced ? 1 : 0)), program};
                options.program = "/usr/bin/prlimit";
                TerminalSession session(options);
                if (session.WaitForInputWait(std::chrono::milliseconds(3000)))
                    session.PressEnter();
                ASSERT_TRUE(session.WaitForExit());
                ends[traced] = session.ExitCode();
            }
            EXPECT_EQ(ends[0], ends[1]);
        }
    }
    // dirlijst at the limits where its search is the first call without a descriptor.
    bool seen = false;
    for (int limit = 5; limit <= 22 && !seen; ++limit) {
        TracedRun run;
        WriteFile(run.drive / "EEN.TXT", "1");
        RunOptions options = run.Options(DIRLIJST_PATH);
        options.program = "/usr/bin/prlimit";
        options.arguments = {"--nofile=" + std::to_string(limit), DIRLIJST_PATH};
        TerminalSession session(options);
        ASSERT_TRUE(session.WaitForExit());
        for (const TracedCall& call : Calls(TraceLines(run.trace)))
            if (call.line.find("error 4 TooManyOpenFiles") != std::string::npos) {
                seen = true;
                EXPECT_TRUE(std::regex_search(call.Below(), std::regex(R"(= -1 EMFILE)"))) << call.Below();
            }
    }
    EXPECT_TRUE(seen) << "no limit made the search fail for want of a descriptor";
}

// The cause on standard error (the terminal here), exit code 254, and nothing of the program: no
// screen cleared, no directory made.
TEST(Trace, AFileThatCannotBeMadeEndsWith254BeforeTheFirstStep) {
    ScratchDirectory drive;
    RunOptions options = ProgramIn(SCHIJFDEMO_PATH, drive.path());
    const std::string trace = drive / "nowhere/trace.txt";
    options.environment = {{"DOSDIENSTEN_TRACE", trace}};
    options.columns = 250; // the message on one row
    TerminalSession session(options);
    ASSERT_TRUE(session.WaitForExit());
    EXPECT_TRUE(session.ExitedWith(254));
    EXPECT_EQ(session.Row(0), "schijfdemo: the trace file DOSDIENSTEN_TRACE=" + trace +
                                  " cannot be made: No such file or directory");
    EXPECT_EQ(session.Row(1), "");
    EXPECT_EQ(Entries(drive.path()), std::vector<std::string>{});
}
