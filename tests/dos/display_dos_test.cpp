// The PC side of the console under DOSBox: the display mode the program finds, its shape from the
// BIOS, the monochrome display memory, the attribute under the cursor, Ctrl-Break while writing.

#include "both_builds.h"

#include <gtest/gtest.h>
#include "support/test_names.h"

using namespace dostest;

namespace {

Entry Autoexec() {
    return DatedFileEntry("AUTOEXEC.BAT", 1234, 1994, 3, 2, 10, 27, 14);
}

const std::string autoexecLine = "AUTOEXEC.BAT         1234  02-03-1994  10:27:14";

} // namespace

TEST(DisplayOnDos, FortyColumnsWrapALineAtOnce) {
    BothBuilds builds;
    Scenario scenario{Dirlijst, {Autoexec()}};
    scenario.columns = 40;
    BothRuns runs = builds.Run(scenario);
    ASSERT_TRUE(runs.dos.ran) << runs.dos.failure;
    EXPECT_EQ(runs.dos.columns, 40);
    EXPECT_EQ(runs.dos.screen.rows[0], autoexecLine.substr(0, 40)) << runs.dos.screen.Dump();
    EXPECT_EQ(runs.dos.screen.rows[1], autoexecLine.substr(40));
    EXPECT_EQ(runs.dos.screen.cursorRow, 2);
    EXPECT_TRUE(SameOutcome(runs));
}

TEST(DisplayOnDos, FiftyRowsComeFromTheAdapter) {
    std::vector<Entry> files;
    for (int i = 0; i < 30; ++i)
        files.push_back(DatedFileEntry("F" + std::to_string(10 + i) + ".TXT", 0, 2001, 1, 1, 0, 0, 0));
    BothBuilds builds;
    Scenario scenario{Dirlijst, files};
    scenario.rows = 50;
    BothRuns runs = builds.Run(scenario);
    ASSERT_TRUE(runs.dos.ran) << runs.dos.failure;
    EXPECT_EQ(runs.dos.rows, 50);
    EXPECT_EQ(runs.dos.screen.rows[0], "F10.TXT                 0  01-01-2001  00:00:00")
        << runs.dos.screen.Dump();
    EXPECT_EQ(runs.dos.screen.rows[29], "F39.TXT                 0  01-01-2001  00:00:00");
    EXPECT_EQ(runs.dos.screen.cursorRow, 30);
    EXPECT_TRUE(SameOutcome(runs, {{0, 29, "each file system lists its files in its own order"}}));
}

struct ModeCase {
    const char* name;
    const char* options;
    int modeAfter;
};

TEST_CASE_NAMES(ModeCase)

class DisplayModeOnDos : public testing::TestWithParam<ModeCase> {};

// Text modes 0-3 and 7 are kept; any other mode is switched to mode 3. (DOSBox's VGA shows the text
// memory at B800h in mode 7 as well, so this does not tell which segment mode 7 was written at.)
TEST_P(DisplayModeOnDos, TheProgramWritesInATextMode) {
    DosMachine machine;
    machine.Put({Autoexec()});
    DosRun run = machine.Run({"DIRLIJST.COM", Keys(), "", GetParam().options});
    ASSERT_TRUE(run.ran) << run.failure;
    EXPECT_EQ(run.mode, GetParam().modeAfter);
    EXPECT_EQ(run.screen.rows.at(0).substr(0, run.columns), autoexecLine.substr(0, run.columns))
        << run.screen.Dump();
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.vectorsChanged, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, DisplayModeOnDos,
                         testing::Values(ModeCase{"ColourText", "M03", 3}, ModeCase{"Monochrome", "M07", 7},
                                         ModeCase{"FortyColumnsGrey", "M00", 0},
                                         ModeCase{"GraphicsBecomesMode3", "M13", 3},
                                         ModeCase{"CgaGraphicsBecomesMode3", "M04", 3}),
                         testnames::ByCaseName());

// TextAttribute is the attribute of the cell under the cursor at the start, with bit 7 cleared.
TEST(DisplayOnDos, TextAttributeIsTakenFromTheCellUnderTheCursor) {
    DosMachine machine;
    machine.Put({Autoexec()});
    DosRun run = machine.Run({"DIRLIJST.COM", Keys(), "", "A9E"});
    ASSERT_TRUE(run.ran) << run.failure;
    EXPECT_EQ(run.screen.rows[0], autoexecLine) << run.screen.Dump();
    for (size_t cell = 0; cell < run.screen.attributes.size(); ++cell)
        ASSERT_EQ(run.screen.attributes[cell], 0x1E) << "cell " << cell;
}

// The handler of interrupt 1Bh only notes the Ctrl-Break; the console acts on it after the next
// passing-on of output: the first line, then the mark, and exit code 255.
TEST(DisplayOnDos, CtrlBreakWhileWritingEndsAfterTheNextLine) {
    DosMachine machine;
    Entry second = Autoexec();
    second.path = "CONFIG.SYS";
    machine.Put({Autoexec(), second});
    DosRun run = machine.Run({"DIRLIJST.COM", Keys(), "", "B"});
    ASSERT_TRUE(run.ran) << run.failure;
    EXPECT_EQ(run.screen.rows[0], autoexecLine) << run.screen.Dump();
    EXPECT_EQ(run.screen.rows[1], "^C");
    EXPECT_EQ(run.screen.cursorRow, 2);
    EXPECT_EQ(run.exitCode, 255);
    EXPECT_EQ(run.vectorsChanged, 0);
}
