// SCHIJFDE.COM under DOSBox, beside the Linux build.

#include "both_builds.h"
#include "schijfdemo_rows.h"

#include <regex>

using namespace dostest;

namespace {

const std::string driveFigures = "the drive figures are those of each build's own drive C:";

// Fixes the drive figures choice, so that SameOutcome can be handed a function that needs only the
// Linux transcript.
std::vector<ExpectedRow> AsDosBoxShowsIt(const std::vector<std::string>& transcript) {
    return SchijfdemoAsDosBoxShowsIt(transcript, DriveFigures::OwnDrives);
}

} // namespace

TEST(SchijfdemoOnDos, RunsToItsWaitForEnterAndLeavesNoTestDirectory) {
    BothBuilds builds;
    BothRuns runs = builds.Run({Schijfdemo, {}, Keys().Enter()});
    ASSERT_TRUE(runs.dos.ran) << runs.dos.failure;
    // Row 12 is checked literally, besides the comparison below, so that a change both builds
    // share is still noticed.
    EXPECT_EQ(runs.dos.screen.rows[12], "C:\\TEST\\BESTAND.TXT is verborgen.") << runs.dos.screen.Dump();
    EXPECT_EQ(runs.dos.exitCode, 0);
    EXPECT_TRUE(SameOutcome(runs, AsDosBoxShowsIt));
    // The program has to delete its file as well as its directory; both are looked up on the drive
    // itself, not taken from the screen.
    EXPECT_FALSE(builds.Dos().ExistsOnC("TEST"));
    EXPECT_FALSE(builds.Dos().ExistsOnC("TEST\\BESTAND.TXT"));
}

// The break comes while the program waits for Enter. The exit code must be 255 instead of 0, and
// TEST must be gone even so.
TEST(SchijfdemoOnDos, CtrlBreakDuringTheWaitEndsWith255AfterTheDirectoryIsGone) {
    BothBuilds builds;
    BothRuns runs = builds.Run({Schijfdemo, {}, Keys().Break()});
    ASSERT_TRUE(runs.dos.ran) << runs.dos.failure;
    EXPECT_EQ(runs.dos.exitCode, 255) << runs.dos.screen.Dump();
    EXPECT_TRUE(SameOutcome(runs, AsDosBoxShowsIt));
    EXPECT_FALSE(builds.Dos().ExistsOnC("TEST"));
}

TEST(SchijfdemoOnDos, SaysTheDirectoryExistsAlready) {
    BothBuilds builds;
    // TEST exists beforehand but is empty, so the program goes on after its message and ends with
    // 0. It also removes this directory, which it did not make, as the last check shows.
    BothRuns runs = builds.Run({Schijfdemo, {DirectoryEntry("TEST")}, Keys().Enter()});
    ASSERT_TRUE(runs.dos.ran) << runs.dos.failure;
    EXPECT_EQ(runs.dos.screen.rows[0], "De directory C:\\Test  bestaat al") << runs.dos.screen.Dump();
    EXPECT_EQ(runs.dos.exitCode, 0);
    EXPECT_TRUE(SameOutcome(runs, AsDosBoxShowsIt));
    EXPECT_FALSE(builds.Dos().ExistsOnC("TEST"));
}

const std::string ownOrder = "each file system lists its files in its own order";
const std::string ownLocation = "the stop location is an address in each build's own image";

// BESTAND.TXT is there before the program starts, so its name is taken when the program wants it.
// The run stops with error 5 and leaves both files in TEST.
TEST(SchijfdemoOnDos, StopsWhenTheNewNameExists) {
    BothBuilds builds;
    // Prepared ahead of the run, so that the free space can be measured with these entries in
    // place. The scenario below then lists no entries of its own.
    builds.Prepare({DirectoryEntry("TEST"), FileEntry("TEST\\BESTAND.TXT", "oud")});
    const uint64_t freeBefore = builds.Dos().FreeBytesOnC();
    BothRuns runs = builds.Run({Schijfdemo, {}, Keys().Enter()});
    ASSERT_TRUE(runs.dos.ran) << runs.dos.failure;
    const auto& rows = runs.dos.screen.rows;
    std::smatch capacity;
    // An ASSERT, because the next check converts the captured digits: after a failed match the
    // capture is empty and std::stoull would throw.
    ASSERT_TRUE(
        std::regex_match(rows[0], capacity, std::regex(R"(De capaciteit van de hard disk = :(\d+) bytes)")))
        << runs.dos.screen.Dump();
    // Strictly greater, as the prepared directory already takes space on the drive.
    EXPECT_GT(std::stoull(capacity[1]), freeBefore);
    EXPECT_EQ(rows[1], "Vrije schijfruimte  :" + std::to_string(freeBefore) + " bytes");
    // The order is fixed for DOSBox here, while the comparison with Linux below lets rows 5 and 6
    // differ.
    EXPECT_EQ(rows[5], "BESTAND.TXT");
    EXPECT_EQ(rows[6], "BESTAND.DAT");
    // The segment must be 0000, but the offset may be any four hexadecimal digits, since it moves
    // whenever the program is built differently.
    EXPECT_TRUE(std::regex_match(rows[8], std::regex(R"(Runtime error 005 at 0000:[0-9A-F]{4}\.)")))
        << rows[8];
    EXPECT_EQ(runs.dos.exitCode, 5);
    // Each entry gives a first row, a last row and the reason they may differ: rows 0 to 1, rows 5
    // to 6, and row 8 alone. The other rows still have to match.
    EXPECT_TRUE(SameOutcome(runs, {{0, 1, driveFigures}, {5, 6, ownOrder}, {8, 8, ownLocation}}));
    EXPECT_TRUE(builds.Dos().ExistsOnC("TEST\\BESTAND.DAT"));
    // The old content proves that the existing file was neither replaced nor emptied. A missing
    // file would give an empty optional and fail too.
    EXPECT_EQ(builds.Dos().ReadFromC("TEST\\BESTAND.TXT"), std::optional<std::string>("oud"));
}

TEST(SchijfdemoOnDos, TheStopMessageFollowsARedirectionOfStandardOutput) {
    BothBuilds builds;
    Scenario scenario{
        Schijfdemo, {DirectoryEntry("TEST"), FileEntry("TEST\\BESTAND.TXT", "oud")}, Keys().Enter()};
    scenario.standardOutputFile = "OUT.TXT";
    BothRuns runs = builds.Run(scenario);
    ASSERT_TRUE(runs.dos.ran) << runs.dos.failure;
    EXPECT_EQ(runs.dos.exitCode, 5);
    // Row 8 is where the stop message stands without the redirection. It must stay blank with the
    // cursor still on it, so nothing went to the screen.
    EXPECT_EQ(runs.dos.screen.rows[8], "") << runs.dos.screen.Dump();
    EXPECT_EQ(runs.dos.screen.cursorRow, 8);
    // A missing file becomes "(none)", which fails the match below and shows up in its message.
    const std::string redirected = builds.Dos().ReadFromD("OUT.TXT").value_or("(none)");
    // The whole file must match, so it holds the stop message with its CR LF and none of the
    // program's ordinary text.
    EXPECT_TRUE(std::regex_match(redirected, std::regex(R"(Runtime error 005 at 0000:[0-9A-F]{4}\.\r\n)")))
        << redirected;
    // The Linux build's segment is not fixed at 0000, so any four digits will do.
    EXPECT_TRUE(std::regex_match(runs.linux.standardOutput,
                                 std::regex(R"(Runtime error 005 at [0-9A-F]{4}:[0-9A-F]{4}\.\r\n)")))
        << runs.linux.standardOutput;
    // No allowance for the stop location is needed: the message is not on the screen here.
    EXPECT_TRUE(SameOutcome(runs, {{0, 1, driveFigures}, {5, 6, ownOrder}}));
}

// ANDER.TXT keeps the directory from being removed. The program's own file is gone by then, the
// foreign one stays, and the run stops with error 5.
TEST(SchijfdemoOnDos, StopsWhenTheDirectoryHoldsAnotherFile) {
    BothBuilds builds;
    BothRuns runs =
        builds.Run({Schijfdemo, {DirectoryEntry("TEST"), FileEntry("TEST\\ANDER.TXT", "x")}, Keys().Enter()});
    ASSERT_TRUE(runs.dos.ran) << runs.dos.failure;
    EXPECT_EQ(runs.dos.exitCode, 5) << runs.dos.screen.Dump();
    EXPECT_TRUE(
        std::regex_match(runs.dos.screen.rows[23], std::regex(R"(Runtime error 005 at 0000:[0-9A-F]{4}\.)")))
        << runs.dos.screen.Dump();
    EXPECT_TRUE(builds.Dos().ExistsOnC("TEST\\ANDER.TXT"));
    EXPECT_FALSE(builds.Dos().ExistsOnC("TEST\\BESTAND.TXT"));
    EXPECT_EQ(runs.linux.exitCode, 5);
}

// Typed at the bottom row, the echo wraps and scrolls; the rows scrolled in take TextAttribute.
TEST(SchijfdemoOnDos, TheEchoScrollsAtTheBottomRowLikeTheOutput) {
    // The letters repeat every 26 and a row has 80 columns, so a character lost or doubled at the
    // wrap shows: row 22 ends in B (79 % 26 = 1) and row 23 starts with C.
    std::string text;
    for (int i = 0; i < 100; ++i)
        text += char('A' + i % 26);
    BothBuilds builds;
    BothRuns runs = builds.Run({Schijfdemo, {}, Keys().Text(text).Enter()});
    ASSERT_TRUE(runs.dos.ran) << runs.dos.failure;
    EXPECT_EQ(runs.dos.exitCode, 0) << runs.dos.screen.Dump();
    // Typing starts on row 24. The wrap after 80 characters scrolls once and Enter scrolls again,
    // which leaves the first 80 on row 22, the other 20 on row 23 and the cursor on an empty row
    // 24.
    EXPECT_EQ(runs.dos.screen.rows[22], text.substr(0, 80)) << runs.dos.screen.Dump();
    EXPECT_EQ(runs.dos.screen.rows[23], text.substr(80));
    EXPECT_EQ(runs.dos.screen.cursorRow, 24);
    EXPECT_EQ(runs.dos.screen.cursorColumn, 0);
    for (size_t cell = 0; cell < runs.dos.screen.attributes.size(); ++cell)
        ASSERT_EQ(runs.dos.screen.attributes[cell], 0x07) << "cell " << cell;
    EXPECT_TRUE(SameOutcome(runs, AsDosBoxShowsIt));
}

// Without a drive C: the figures are -1 and the directory step stops with 15. DOSBox's 0Eh to a
// missing drive keeps the current drive, as MS-DOS does, so the check after it sees the failure.
TEST(SchijfdemoOnDos, WithoutDriveCShowsMinusOneAndStopsWith15) {
    BothBuilds builds;
    Scenario scenario{Schijfdemo, {}, Keys().Enter()};
    scenario.noDriveC = true;
    BothRuns runs = builds.Run(scenario);
    ASSERT_TRUE(runs.dos.ran) << runs.dos.failure;
    EXPECT_EQ(runs.dos.screen.rows[0], "De capaciteit van de hard disk = :-1 bytes")
        << runs.dos.screen.Dump();
    EXPECT_EQ(runs.dos.screen.rows[1], "Vrije schijfruimte  :-1 bytes");
    EXPECT_EQ(runs.dos.screen.rows[2], "De directory C:\\Test  bestaat al");
    EXPECT_TRUE(
        std::regex_match(runs.dos.screen.rows[3], std::regex(R"(Runtime error 015 at 0000:[0-9A-F]{4}\.)")));
    EXPECT_EQ(runs.dos.exitCode, 15);
    // The drive figures need no allowance here, since both builds must show -1; only the address
    // in row 3 may differ.
    EXPECT_TRUE(SameOutcome(runs, {{3, 3, ownLocation}}));
}
