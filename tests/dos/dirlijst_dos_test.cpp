// DIRLIJST.COM under DOSBox, beside the Linux build.

#include "both_builds.h"
#include "support/test_names.h"

using namespace dostest;

// VERBORG.DAT carries attribute 0x02, hidden, and SUBDIR is a directory, so one line is expected
// out of three entries. The literal rows pin down the DOS side; SameOutcome then holds the Linux
// build to the same screen, cursor and exit code.
TEST(DirlijstOnDos, ListsTheOrdinaryFileAndNeitherTheHiddenFileNorTheDirectory) {
    BothBuilds builds;
    Scenario scenario{Dirlijst,
                      {DatedFileEntry("AUTOEXEC.BAT", 1234, 1994, 3, 2, 10, 27, 14),
                       DatedFileEntry("VERBORG.DAT", 10, 2000, 1, 1, 0, 0, 0, 0x02),
                       DirectoryEntry("SUBDIR")},
                      {},
                      {}};
    BothRuns runs = builds.Run(scenario);
    ASSERT_TRUE(runs.dos.ran) << runs.dos.failure;
    EXPECT_EQ(runs.dos.screen.rows[0], "AUTOEXEC.BAT         1234  02-03-1994  10:27:14")
        << runs.dos.screen.Dump();
    // An empty second row shows that neither of the other two entries got a line.
    EXPECT_EQ(runs.dos.screen.rows[1], "");
    EXPECT_EQ(runs.dos.exitCode, 0);
    EXPECT_TRUE(SameOutcome(runs));
}

// The drive is not empty: it holds a directory and a file with attribute 0x04, system, and neither
// counts as an ordinary file.
TEST(DirlijstOnDos, SaysSoForADriveWithoutOrdinaryFiles) {
    BothBuilds builds;
    Scenario scenario{Dirlijst,
                      {DirectoryEntry("LEEG"), DatedFileEntry("SYSTEEM.SYS", 5, 1999, 9, 9, 9, 9, 8, 0x04)},
                      {},
                      {}};
    BothRuns runs = builds.Run(scenario);
    ASSERT_TRUE(runs.dos.ran) << runs.dos.failure;
    EXPECT_EQ(runs.dos.screen.rows[0], "Geen bestanden in directory.") << runs.dos.screen.Dump();
    // Row 1 means that the message ended its line.
    EXPECT_EQ(runs.dos.screen.cursorRow, 1);
    EXPECT_TRUE(SameOutcome(runs));
}

// One file a scenario, so that the directory's own order (which the two file systems keep
// differently) does not enter the comparison.
struct LineCase {
    const char* name;
    Entry file;
    // The whole row, without trailing blanks, since ScreenFrom strips those.
    const char* line;
};

TEST_CASE_NAMES(LineCase)

class DirlijstLine : public testing::TestWithParam<LineCase> {};

TEST_P(DirlijstLine, IsTheSameOnBothBuilds) {
    BothBuilds builds;
    Scenario scenario{Dirlijst, {GetParam().file}, {}, {}};
    BothRuns runs = builds.Run(scenario);
    ASSERT_TRUE(runs.dos.ran) << runs.dos.failure;
    EXPECT_EQ(runs.dos.screen.rows[0], GetParam().line) << runs.dos.screen.Dump();
    EXPECT_TRUE(SameOutcome(runs));
}

// The size ends in column 25 whatever the length of the name. FAT keeps the year as 0 to 127 after
// 1980, so 2107 is the last one, and seconds in steps of two, so 06:07:09 is listed as 06:07:08.
INSTANTIATE_TEST_SUITE_P(
    Cases, DirlijstLine,
    testing::Values(LineCase{"TwelveCharacterName",
                             DatedFileEntry("ABCDEFGH.TXT", 7, 2001, 12, 31, 23, 59, 58),
                             "ABCDEFGH.TXT            7  31-12-2001  23:59:58"},
                    LineCase{"LastDayDosCanHold", DatedFileEntry("A.TXT", 0, 2107, 12, 31, 0, 0, 0),
                             "A.TXT                   0  31-12-2107  00:00:00"},
                    LineCase{"SecondsInTwoSecondSteps", DatedFileEntry("ONEVEN.TXT", 9, 2003, 4, 5, 6, 7, 9),
                             "ONEVEN.TXT              9  05-04-2003  06:07:08"},
                    LineCase{"ReadOnlyFileIsListed",
                             DatedFileEntry("VAST.TXT", 100, 2010, 6, 15, 8, 5, 30, 0x01),
                             "VAST.TXT              100  15-06-2010  08:05:30"}),
    testnames::ByCaseName());

// MS-DOS and the Linux build give a name without extension as "LEESMIJ"; DOSBox 0.74 gives it with a
// dot from a FAT image.
TEST(DirlijstOnDos, ANameWithoutExtensionComesWithADotFromDosBox) {
    BothBuilds builds;
    BothRuns runs = builds.Run({Dirlijst, {DatedFileEntry("LEESMIJ", 0, 1980, 1, 1, 0, 0, 0)}});
    ASSERT_TRUE(runs.dos.ran) << runs.dos.failure;
    EXPECT_EQ(runs.dos.screen.rows[0], "LEESMIJ.                0  01-01-1980  00:00:00")
        << runs.dos.screen.Dump();
    EXPECT_EQ(runs.linux.rows[0], "LEESMIJ                 0  01-01-1980  00:00:00");
    // Only row 0 is exempt; the other rows, the cursor and the exit code still have to agree.
    EXPECT_TRUE(
        SameOutcome(runs, {{0, 0, "DOSBox 0.74 ends a name without extension with a dot on the image"}}));
}

// Thirty lines on 25 rows leave the cursor on the empty row 24 with 24 lines above it. The first
// six, F10 to F15, have scrolled off, so row 0 holds F16 and row 23 holds F39.
TEST(DirlijstOnDos, ScrollsWhenTheFilesOutnumberTheRows) {
    BothBuilds builds;
    std::vector<Entry> files;
    // The size is the index, so a row shows by itself which file it belongs to: F16 has 6 bytes,
    // F39 has 29.
    for (int i = 0; i < 30; ++i)
        files.push_back(
            DatedFileEntry("F" + std::to_string(10 + i) + ".TXT", size_t(i), 2020, 2, 29, 12, 0, 0));
    BothRuns runs = builds.Run({Dirlijst, files, {}, {}});
    ASSERT_TRUE(runs.dos.ran) << runs.dos.failure;
    // FAT keeps the order of creation; the Linux drive lists in its own order, so the rows are compared
    // as lines after sorting, and DOS's order is checked on its own.
    EXPECT_EQ(runs.dos.screen.rows[0], "F16.TXT                 6  29-02-2020  12:00:00")
        << runs.dos.screen.Dump();
    EXPECT_EQ(runs.dos.screen.rows[23], "F39.TXT                29  29-02-2020  12:00:00");
    EXPECT_EQ(runs.dos.screen.rows[24], "");
    EXPECT_EQ(runs.dos.exitCode, 0);
    std::vector<NamedRows> order{{0, 23, "the rows hold the last 24 files in each file system's own order"}};
    EXPECT_TRUE(SameOutcome(runs, order));
    // SameOutcome skips these rows, so their length is what is checked of them on Linux: 25 for
    // name and size, 2 blanks, 10 for the date, 2 blanks, 8 for the time.
    for (int row = 0; row < 24; ++row)
        EXPECT_EQ(runs.linux.rows[row].size(), 47u) << row;
}

// The dot entries are directories and get no line. BUITEN.TXT lies in the root and would show up
// if the listing ignored the current directory.
TEST(DirlijstOnDos, AnEmptySubdirectoryHasOnlyDotAndDotDot) {
    BothBuilds builds;
    Scenario scenario{Dirlijst,
                      {DirectoryEntry("LEEG"), DatedFileEntry("BUITEN.TXT", 1, 2000, 1, 1, 0, 0, 0)}};
    scenario.directory = "LEEG";
    BothRuns runs = builds.Run(scenario);
    ASSERT_TRUE(runs.dos.ran) << runs.dos.failure;
    EXPECT_EQ(runs.dos.screen.rows[0], "Geen bestanden in directory.") << runs.dos.screen.Dump();
    EXPECT_TRUE(SameOutcome(runs));
}

TEST(DirlijstOnDos, WritesToTheScreenWhenStandardOutputIsRedirected) {
    BothBuilds builds;
    Scenario scenario{Dirlijst, {DatedFileEntry("AUTOEXEC.BAT", 1234, 1994, 3, 2, 10, 27, 14)}};
    scenario.standardOutputFile = "OUT.TXT";
    BothRuns runs = builds.Run(scenario);
    ASSERT_TRUE(runs.dos.ran) << runs.dos.failure;
    EXPECT_EQ(runs.dos.screen.rows[0], "AUTOEXEC.BAT         1234  02-03-1994  10:27:14")
        << runs.dos.screen.Dump();
    // ReadFromD gives an optional, so a file that cannot be read fails here just as one with other
    // content does.
    EXPECT_EQ(builds.Dos().ReadFromD("OUT.TXT"), std::optional<std::string>(""));
    EXPECT_EQ(runs.linux.standardOutput, "");
    EXPECT_TRUE(SameOutcome(runs));
}

// DOSBox 0.74 gives the files it creates on the image a zero date and time: the file that TESTBEST.COM
// made is listed with 00-00-1980 00:00:00, where the Linux build shows the time of its creation.
TEST(DirlijstOnDos, AFileThatDosBoxCreatedHasAZeroDate) {
    // Both runs need the same BothBuilds: the drive is put on at the first run only, so the file
    // made there is still present for the second.
    BothBuilds builds;
    ASSERT_TRUE(builds.Run({Testbestand, {}, Keys().Enter()}).dos.ran);
    BothRuns runs = builds.Run({Dirlijst, {}});
    ASSERT_TRUE(runs.dos.ran) << runs.dos.failure;
    EXPECT_EQ(runs.dos.screen.rows[0], "TEST.DAT                0  00-00-1980  00:00:00")
        << runs.dos.screen.Dump();
    // The first 26 characters cover name, size and one blank; what follows depends on the clock at
    // the time of the test.
    EXPECT_EQ(runs.linux.rows[0].substr(0, 26), "TEST.DAT                0 ");
    EXPECT_TRUE(SameOutcome(runs, {{0, 0, "DOSBox 0.74 gives the files it creates a zero date"}}));
}
