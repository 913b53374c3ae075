// The trace of DOSDIENSTEN_TRACE, read back: schijfdemo's calls in the order of its numbered steps,
// each with what it was passed, what came back and what the host did; a failing rename with its
// error and the stop; Ctrl-Break at the wait; a drive that is not ready; and a trace file that
// cannot be made, which ends the run with 254 before its first step.

#include "harness/programs.h"
#include "harness/terminal_session.h"
#include "support/files.h"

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

// ToonBestanden's calls and rows: the first step, each name found and the next step, the empty row.
std::vector<Line> Listing(const std::string& mask, const std::vector<std::string>& found, int row) {
    const Line area = {"1Ah", "SetTransferArea", "the program's SearchRecord"};
    const std::string search = R"("*.*" in C:\TEST, mask )" + mask;
    std::vector<Line> lines = {area};
    if (found.empty()) {
        lines.push_back({"4Eh", "FindFirst", search, "error 18 NoMoreFiles", "readdir {DRIVE}/TEST"});
        lines.push_back(ScreenLine("15 characters on row " + std::to_string(row), row + 1));
    } else {
        lines.push_back({"4Eh", "FindFirst", search, found[0], "readdir {DRIVE}/TEST"});
        lines.push_back(ScreenLine("11 characters on row " + std::to_string(row), row + 1));
        for (size_t i = 0; i < found.size(); ++i) {
            ++row;
            lines.push_back(ScreenLine("11 characters on row " + std::to_string(row), row + 1));
            lines.push_back(area);
            lines.push_back({"4Fh", "FindNext", "the search in the SearchRecord",
                             i + 1 < found.size() ? found[i + 1] : "error 18 NoMoreFiles",
                             "(what 4Eh read)"});
        }
    }
    lines.push_back(ScreenLine("0 characters", row + 2));
    return lines;
}

std::vector<Line> Joined(const std::vector<std::vector<Line>>& parts) {
    std::vector<Line> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

const std::string dataFile = R"("BESTAND.DAT" in C:\TEST)";
const std::string textFile = R"("BESTAND.TXT" in C:\TEST)";

// schijfdemo's steps on a drive without C:\TEST, as the trace shows them.
std::vector<Line> WholeRun() {
    return Joined({
        {ScreenLine("cleared", 1)},
        // 2, 3: the drive's figures, each before its row.
        {{"36h", "GetDriveFigures", "drive 3 = C:", "{N} clusters of {N} x 512, {N} free", "fstatvfs {DRIVE}"},
         ScreenLine("{N} characters on row 1", 2),
         {"36h", "GetDriveFigures", "drive 3 = C:", "{N} clusters of {N} x 512, {N} free", "fstatvfs {DRIVE}"},
         ScreenLine("{N} characters on row 2", 3)},
        // 5: the directory made.
        {{"39h", "MakeDirectory", R"("C:\Test ")", "ok", "mkdirat {DRIVE}/TEST"},
         ScreenLine("36 characters on row 3", 4)},
        // 7: C: selected, then entered.
        {{"0Eh", "SelectDrive", "drive 2 = C:", "current drive C:"},
         {"19h", "CurrentDrive", "2 = C:"},
         {"3Bh", "ChangeDirectory", R"("C:\Test ")", "ok", "none: C: is now at {DRIVE}/TEST"}},
        // 8, 9: the file created, written, closed.
        {{"3Ch", "CreateFile", dataFile + ", attributes 0000h", "handle 5",
          "openat {DRIVE}/TEST/BESTAND.DAT (new), fd {N}"},
         {"40h", "WriteHandle", "handle 5, 33 bytes", "33 bytes written", "write fd {N}"},
         {"3Eh", "CloseHandle", "handle 5", "ok", "close fd {N}"},
         ScreenLine("27 characters on row 4", 5)},
        // 10
        Listing("0000h", {"BESTAND.DAT  20h  33 bytes  {TIME}"}, 5),
        // 11, 12: opened again and renamed while open.
        {{"3Dh", "OpenFile", dataFile + ", access 02h", "handle 5",
          "openat {DRIVE}/TEST/BESTAND.DAT to read and write, fd {N}"},
         {"56h", "RenameFile", R"("BESTAND.DAT" to "BESTAND.TXT" in C:\TEST)", "ok",
          "renameat2 {DRIVE}/TEST/BESTAND.DAT to BESTAND.TXT"},
         ScreenLine("35 characters on row 8", 9)},
        // 13
        Listing("0000h", {"BESTAND.TXT  20h  33 bytes  {TIME}"}, 9),
        // 14, 15: FExpand's two queries; FSplit asks nothing of DOS.
        {{"19h", "CurrentDrive", "2 = C:"},
         {"47h", "GetCurrentDirectory", "drive 3 = C:", R"("TEST")"},
         ScreenLine("66 characters on row 12", 13),
         ScreenLine("0 characters", 14),
         ScreenLine("77 characters on row 14", 15)},
        // 16: hidden.
        {{"4301h", "SetAttributes", textFile + ", attributes 0002h Hidden", "ok",
          R"(setxattr {DRIVE}/TEST/BESTAND.TXT user.DOSATTRIB "0x2")"},
         ScreenLine("33 characters on row 15", 16)},
        // 17 to 19: not found with mask 0, found with Hidden.
        Listing("0000h", {}, 16),
        {ScreenLine("39 characters on row 18", 19)},
        Listing("0002h Hidden", {"BESTAND.TXT  02h  33 bytes  {TIME}"}, 19),
        // 20: read back.
        {{"4300h", "GetAttributes", textFile, "attributes 0002h Hidden",
          R"(getxattr {DRIVE}/TEST/BESTAND.TXT user.DOSATTRIB "0x2")"},
         ScreenLine("24 characters on row 22", 23)},
        // 21, 22: erased while open.
        {{"41h", "DeleteFile", textFile, "ok", "unlinkat {DRIVE}/TEST/BESTAND.TXT"}},
        Listing("0000h", {}, 23),
        // 23: out of the directory and removed.
        {{"3Bh", "ChangeDirectory", R"(".." in C:\TEST)", "ok", "none: C: is now at {DRIVE}"},
         {"3Ah", "RemoveDirectory", R"("C:\Test ")", "ok", "unlinkat AT_REMOVEDIR {DRIVE}/TEST"}},
        // 24, 25: Enter echoed at the bottom row, which scrolls; the end.
        {ScreenLine("0 characters, scrolled 1", 25),
         {"4Ch", "Terminate", "return code 0", "the run ends normally", "_exit(0)"}},
    });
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

TEST(Trace, ShowsSchijfdemosCallsInTheOrderOfItsSteps) {
    TracedRun run;
    TerminalSession session(run.Options(SCHIJFDEMO_PATH));
    ASSERT_TRUE(session.WaitForInputWait());
    session.PressEnter();
    ASSERT_TRUE(session.WaitForExit());
    ASSERT_TRUE(session.ExitedWith(0));

    const std::vector<std::string> lines = TraceLines(run.trace);
    EXPECT_TRUE(Matches(lines, WholeRun(), run.drive.path()));
    const std::regex hostPath(Escaped(run.drive.path()) + "[^ ]*");
    for (const std::string& line : lines)
        EXPECT_LE(std::regex_replace(line, hostPath, "").size(), 120u) << line;
    const std::vector<std::string> heading = {
        "# schijfdemo: every MS-DOS function call, one line each as it returns",
        "# func name                what the program passed             what came back          what the "
        "host did"};
    std::istringstream whole(ReadFile(run.trace).value_or(""));
    for (const std::string& expected : heading) {
        std::string line;
        std::getline(whole, line);
        EXPECT_EQ(line, expected);
    }
}

TEST(Trace, ShowsTheFailingRenameItsErrorAndTheStop) {
    TracedRun run;
    MakeDirectory(run.drive / "TEST");
    WriteFile(run.drive / "TEST/BESTAND.TXT", "oud");
    TerminalSession session(run.Options(SCHIJFDEMO_PATH));
    ASSERT_TRUE(session.WaitForExit());
    ASSERT_TRUE(session.ExitedWith(5));
    std::optional<StopMessage> stop = ParseStopMessage(session.Row(8));
    ASSERT_TRUE(stop) << session.Row(8);

    char location[10];
    snprintf(location, sizeof location, "%04X:%04X", stop->location >> 16, stop->location & 0xFFFF);
    EXPECT_TRUE(
        Matches(Tail(TraceLines(run.trace), 3),
                {{"56h", "RenameFile", R"("BESTAND.DAT" to "BESTAND.TXT" in C:\TEST)", "error 5 AccessDenied",
                  "{DRIVE}/TEST/BESTAND.TXT (there: not replaced)"},
                 {"06h", "WriteCharacter", "\"Runtime error 005 at " + std::string(location) + ".\" CR LF",
                  "33 calls, a character each", "write fd 1, a byte each"},
                 {"4Ch", "Terminate", "return code 5", "the run ends after its stop", "_exit(5)"}},
                run.drive.path()));
}

TEST(Trace, ShowsCtrlBreakAtTheWaitAndTheEndWith255) {
    TracedRun run;
    TerminalSession session(run.Options(SCHIJFDEMO_PATH));
    ASSERT_TRUE(session.WaitForInputWait());
    session.PressInterruptKey();
    ASSERT_TRUE(session.WaitForExit());
    ASSERT_TRUE(session.ExitedWith(255));
    EXPECT_TRUE(
        Matches(Tail(TraceLines(run.trace), 4),
                {{"3Ah", "RemoveDirectory", R"("C:\Test ")", "ok", "unlinkat AT_REMOVEDIR {DRIVE}/TEST"},
                 {"Ctrl-Break", "SIGINT, the terminal's interrupt key"},
                 ScreenLine("2 characters on row 24, scrolled 1", 25),
                 {"4Ch", "Terminate", "return code 255", "the run ends after Ctrl-Break", "_exit(255)"}},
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
    const Line critical = {"critical error", "152 DriveNotReady", "the call fails, no prompt"};
    const Line figures = {"36h", "GetDriveFigures", "drive 3 = C:", "FFFFh: not ready",
                          "(the drive's host directory is missing)"};
    EXPECT_TRUE(
        Matches(TraceLines(run.trace),
                {ScreenLine("cleared", 1),
                 critical,
                 figures,
                 ScreenLine("42 characters on row 1", 2),
                 critical,
                 figures,
                 ScreenLine("29 characters on row 2", 3),
                 critical,
                 {"39h", "MakeDirectory", R"("C:\Test ")", "error 152 DriveNotReady",
                  "(the drive's host directory is missing)"},
                 ScreenLine("32 characters on row 3", 4),
                 {"0Eh", "SelectDrive", "drive 2 = C:", "current drive C:"},
                 {"19h", "CurrentDrive", "2 = C:"},
                 critical,
                 {"3Bh", "ChangeDirectory", R"("C:\Test ")", "error 152 DriveNotReady",
                  "(the drive's host directory is missing)"},
                 {"06h", "WriteCharacter", "\"Runtime error 152 at {HEX}:{HEX}.\" CR LF",
                  "33 calls, a character each", "write fd 1, a byte each"},
                 {"4Ch", "Terminate", "return code 152", "the run ends after its stop", "_exit(152)"}},
                missing));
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
