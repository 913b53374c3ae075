// A terminal that cannot position its cursor (TERM=dumb, or TERM unset or empty) gets the rows' text
// and line ends: exactly the screen of the same run on a terminal that can, rows scrolled off the
// top included, with no control byte but CR, LF and BEL.

#include "support/files.h"
#include "harness/programs.h"
#include "harness/terminal_session.h"

#include <stdio.h>

#include <functional>
#include <memory>
#include <tuple>
#include "support/test_names.h"

using namespace e2e;
using namespace testfiles;

namespace {

struct TermCase {
    const char* name;
    bool given;
    const char* value;
};

struct ProgramCase {
    const char* name;
    const char* program;
    std::function<void(const ScratchDirectory&)> prepare;
    int enters; // Enter pressed at each key wait
};

TEST_CASE_NAMES(TermCase)
TEST_CASE_NAMES(ProgramCase)

const TermCase termCases[] = {{"Dumb", true, "dumb"}, {"Empty", true, ""}, {"Unset", false, ""}};

const ProgramCase programCases[] = {
    // More lines than rows: most leave the top.
    {"DirlijstScrolling", DIRLIJST_PATH,
     [](const ScratchDirectory& drive) {
         for (int i = 0; i < 40; ++i) {
             char name[16];
             snprintf(name, sizeof name, "F%03d.TXT", i);
             WriteFile(drive / name, std::string(static_cast<size_t>(i), 'x'));
         }
     },
     0},
    // Found by both runs.
    {"Testbestand", TESTBESTAND_PATH,
     [](const ScratchDirectory& drive) { WriteFile(drive / "TEST.DAT", "1234"); }, 1},
    {"Schijfdemo", SCHIJFDEMO_PATH, [](const ScratchDirectory&) {}, 1},
};

// The run to its end, Enter pressed at each of its key waits.
std::unique_ptr<TerminalSession> RunToTheEnd(RunOptions options, int enters) {
    auto session = std::make_unique<TerminalSession>(std::move(options));
    for (int i = 0; i < enters; ++i) {
        EXPECT_TRUE(session->WaitForInputWait());
        session->PressEnter();
    }
    EXPECT_TRUE(session->WaitForExit());
    return session;
}

// What a terminal shows, as text: the rows scrolled off, the rows above the cursor, each with its
// line end, and the cursor's row.
std::string ShownText(const TerminalSession& session) {
    std::string text;
    for (const std::string& row : session.screen().ScrolledOff())
        text += row + "\r\n";
    const int cursorRow = session.Cursor().row;
    for (int row = 0; row < cursorRow; ++row)
        text += session.Row(row) + "\r\n";
    return text + session.Row(cursorRow);
}

class PlainTerminal : public testing::TestWithParam<std::tuple<TermCase, ProgramCase>> {};

TEST_P(PlainTerminal, GetsTheRowsTextAsANormalRunShowsIt) {
    const auto& [term, program] = GetParam();
    ScratchDirectory drive;
    program.prepare(drive);

    auto normal = RunToTheEnd(ProgramIn(program.program, drive.path()), program.enters);
    EXPECT_TRUE(normal->ExitedWith(0));
    RunOptions options = ProgramIn(program.program, drive.path());
    if (term.given)
        options.environment = {{"TERM", term.value}};
    else
        options.leftOut = {"TERM"};
    auto plain = RunToTheEnd(options, program.enters);
    EXPECT_TRUE(plain->ExitedWith(0));
    EXPECT_TRUE(plain->ModesAsAtStart());

    const std::string& bytes = plain->screen().Received();
    EXPECT_EQ(bytes, ShownText(*normal));
    for (char byte : bytes) {
        const auto code = static_cast<unsigned char>(byte);
        EXPECT_TRUE(code >= 0x20 || code == '\r' || code == '\n' || code == '\a')
            << "control byte " << int(code);
    }
}

INSTANTIATE_TEST_SUITE_P(Terms, PlainTerminal,
                         testing::Combine(testing::ValuesIn(termCases), testing::ValuesIn(programCases)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).name;
                         });

TEST(PlainTerminal, ShowsTheRowTypedOnAtEachKeyWaitAndTakesALineFeedAsEnter) {
    ScratchDirectory drive;
    WriteFile(drive / "TEST.DAT", "1234");
    RunOptions options = ProgramIn(TESTBESTAND_PATH, drive.path());
    options.environment = {{"TERM", "dumb"}};
    TerminalSession session(options);
    ASSERT_TRUE(session.WaitForInputWait());
    const std::string found = "Bestand gevonden en geopend :TEST.DAT  = 4 bytes groot.\r\n";
    EXPECT_EQ(session.screen().Received(), found);
    session.Type("doei");
    ASSERT_TRUE(session.WaitUntil("the echo", [&] { return session.screen().Received() == found + "doei"; }));
    session.Type("\n");
    ASSERT_TRUE(session.WaitForExit());
    EXPECT_TRUE(session.ExitedWith(0));
    EXPECT_EQ(session.screen().Received(), found + "doei\r\n");
}

// The line feed after a carriage return is no second Enter typed ahead, which would end the next wait.
TEST(PlainTerminal, TakesACarriageReturnAndALineFeedAsOneEnter) {
    RunOptions options;
    options.program = FRAME_PROGRAM_PATH;
    options.environment = {{"FRAME", "wait twice"}, {"TERM", "dumb"}};
    TerminalSession session(options);
    ASSERT_TRUE(session.WaitForInputWait());
    session.Type("ja\r\n");
    ASSERT_TRUE(session.WaitForInputWait());
    EXPECT_EQ(session.screen().Received(), "eerste regel\r\ntweede regel\r\nja\r\nnog eens\r\n");
    session.PressEnter();
    ASSERT_TRUE(session.WaitForExit());
    EXPECT_TRUE(session.ExitedWith(0));
}

} // namespace
