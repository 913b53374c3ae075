// DOSDIENSTEN_RECORD=FILE: an asciicast of version 2 of what the terminal was sent. Its header gives
// the screen's size, its times never decrease, with the trace on each traced MS-DOS call is a marker
// in the trace's order, and its output events fed to a terminal give the run's last screen: to
// libvterm here, and through `asciinema cat` where Debian's asciinema is installed.

#include "harness/kept_runs.h"
#include "harness/programs.h"
#include "harness/screen.h"
#include "harness/terminal_session.h"
#include "support/files.h"

#include <unistd.h>

#include <regex>
#include <sstream>

using namespace e2e;
using namespace testfiles;

namespace {

// The "3Ch CreateFile" of each call's line of a trace, in order.
std::vector<std::string> TracedCalls(const std::string& trace) {
    std::vector<std::string> calls;
    static const std::regex call("^([0-9A-F]{2,4}h) +([A-Za-z]+)");
    std::istringstream in(trace);
    for (std::string line; std::getline(in, line);) {
        std::smatch match;
        if (std::regex_search(line, match, call))
            calls.push_back(match[1].str() + " " + match[2].str());
    }
    return calls;
}

// The rows a fresh 25x80 terminal shows after the cast's output events.
std::vector<std::string> ShownBy(const Cast& cast) {
    Screen screen(25, 80);
    for (const CastEvent& event : cast.events)
        if (event.kind == "o")
            screen.Feed(event.data);
    std::vector<std::string> rows;
    for (int row = 0; row < 25; ++row)
        rows.push_back(screen.Row(row));
    return rows;
}

struct RecordedRun {
    Cast cast;
    std::string castText;
    std::string trace;
    std::vector<std::string> lastScreen;
};

// schijfdemo in a pseudo-terminal of 25x80, recorded and traced; Enter at its wait.
RecordedRun RecordSchijfdemo(const ScratchDirectory& files) {
    ScratchDirectory drive;
    RecordedRun run;
    RunOptions options = ProgramIn(SCHIJFDEMO_PATH, drive.path());
    options.environment = {{"DOSDIENSTEN_RECORD", files / "r.cast"}, {"DOSDIENSTEN_TRACE", files / "trace.txt"}};
    TerminalSession session(options);
    EXPECT_TRUE(session.WaitForInputWait());
    session.PressEnter();
    EXPECT_TRUE(session.WaitForExit());
    EXPECT_TRUE(session.ExitedWith(0));
    run.lastScreen = Rows(session);
    run.castText = ReadFile(files / "r.cast").value_or("");
    run.cast = ParseCast(run.castText);
    run.trace = ReadFile(files / "trace.txt").value_or("");
    return run;
}

TEST(Recording, IsAnAsciicastWhoseOutputGivesTheLastScreenAndWhoseMarkersAreTheTracedCalls) {
    ScratchDirectory files;
    const RecordedRun run = RecordSchijfdemo(files);
    ASSERT_EQ(run.cast.problem, "");
    EXPECT_TRUE(std::regex_search(run.cast.header, std::regex(R"(^\{"version": 2, "width": 80, "height": 25,)")))
        << run.cast.header;

    double last = 0;
    std::vector<std::string> markers;
    for (const CastEvent& event : run.cast.events) {
        EXPECT_GE(event.time, last) << event.kind << " " << event.data;
        last = event.time;
        EXPECT_TRUE(event.kind == "o" || event.kind == "m") << event.kind;
        if (event.kind == "m")
            markers.push_back(event.data);
    }
    const std::vector<std::string> calls = TracedCalls(run.trace);
    EXPECT_GT(calls.size(), 20u);
    EXPECT_EQ(markers, calls);
    EXPECT_EQ(ShownBy(run.cast), run.lastScreen);
}

TEST(Recording, HasNoMarkersWithoutTheTrace) {
    ScratchDirectory files, drive;
    RunOptions options = ProgramIn(DIRLIJST_PATH, drive.path());
    WriteFileOfSize(drive / "LEESMIJ.TXT", 1234);
    options.environment = {{"DOSDIENSTEN_RECORD", files / "r.cast"}};
    TerminalSession session(options);
    ASSERT_TRUE(session.WaitForExit());
    const Cast cast = ParseCast(ReadFile(files / "r.cast").value_or(""));
    ASSERT_EQ(cast.problem, "");
    for (const CastEvent& event : cast.events)
        EXPECT_EQ(event.kind, "o") << event.data;
    EXPECT_EQ(ShownBy(cast), Rows(session));
}

// With no terminal the screen is rendered for the recording alone: it shows what the screen kept.
TEST(Recording, WithoutATerminalRecordsTheScreenTheRunKept) {
    ScratchDirectory files, drive;
    WriteFileOfSize(drive / "LEESMIJ.TXT", 1234);
    SetLocalModificationTime(drive / "LEESMIJ.TXT", 1994, 3, 2, 10, 27, 14);
    EXPECT_EQ(RunWithoutTerminal(DIRLIJST_PATH, drive.path(),
                                 {{"DOS_DRIVE_C", drive.path()},
                                  {"DOSDIENSTEN_RECORD", files / "r.cast"},
                                  {"DOSDIENSTEN_SCREEN", files / "s.txt"}}),
              0);
    const Cast cast = ParseCast(ReadFile(files / "r.cast").value_or(""));
    ASSERT_EQ(cast.problem, "");
    const std::vector<KeptScreen> kept = KeptScreensIn(ReadFile(files / "s.txt").value_or(""));
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].rows[0], "LEESMIJ.TXT          1234  02-03-1994  10:27:14");
    EXPECT_EQ(ShownBy(cast), kept[0].rows);
}

TEST(Recording, AsciinemaCatShowsIt) {
    if (access("/usr/bin/asciinema", X_OK) != 0)
        GTEST_SKIP() << "Debian's asciinema is not installed";
    ScratchDirectory files;
    const RecordedRun run = RecordSchijfdemo(files);
    // asciinema cat reads its terminal's keys: it runs in a pseudo-terminal of its own.
    RunOptions options;
    options.program = "/usr/bin/asciinema";
    options.arguments = {"cat", files / "r.cast"};
    options.environment = {{"HOME", files.path()}};
    TerminalSession cat(options);
    ASSERT_TRUE(cat.WaitForExit());
    EXPECT_TRUE(cat.ExitedWith(0)) << cat.Describe();
    EXPECT_EQ(Rows(cat), run.lastScreen) << cat.Describe();
}

} // namespace
