// SCHIJFDE.COM under DOSBox, beside the Linux build.

#include "both_builds.h"

#include <regex>

using namespace dostest;

namespace {

const NamedRows driveFigures{0, 1, "the drive figures are those of each build's own drive C:"};
// DOSBox 0.74 returns success for 4301h without storing the attribute: the "hidden" file stays in
// the listings with mask 0 and reads back without Hidden, so the rows from the hiding on differ.
const NamedRows attributeNotStored{15, 24, "DOSBox 0.74 accepts 4301h without storing the attribute"};

// The rows after "C:\TEST\BESTAND.TXT is verborgen." as DOSBox gives them.
const std::vector<std::string> dosboxRowsAfterHiding{
    "Bestanden :", "BESTAND.TXT", "", "Met het juiste attribuut naar FindFirst", "Bestanden :", "BESTAND.TXT", "",
};

Entry Directory(const std::string& path) {
    Entry entry;
    entry.path = path;
    entry.directory = true;
    return entry;
}

Entry FileOf(const std::string& path, const std::string& content) {
    Entry entry;
    entry.path = path;
    entry.content = content;
    return entry;
}

} // namespace

TEST(SchijfdemoOnDos, RunsToItsWaitForEnterAndLeavesNoTestDirectory) {
    BothBuilds builds;
    const uint64_t freeBefore = builds.Dos().FreeBytesOnC();
    BothRuns runs = builds.Run({Schijfdemo, {}, Keys().Enter(), {driveFigures, attributeNotStored}});
    ASSERT_TRUE(runs.dos.ran) << runs.dos.failure;
    const auto& rows = runs.dos.screen.rows;
    std::smatch capacity;
    ASSERT_TRUE(std::regex_match(rows[0], capacity, std::regex(R"(De capaciteit van de hard disk = :(\d+) bytes)")))
        << runs.dos.screen.Dump();
    EXPECT_GT(std::stoull(capacity[1]), freeBefore);
    EXPECT_EQ(rows[1], "Vrije schijfruimte  :" + std::to_string(freeBefore) + " bytes");
    EXPECT_EQ(rows[2], "Er is een directory C:\\Test  gemaakt");
    EXPECT_EQ(rows[11], "Na aanroepen van FExpand staat in Bestandsnaam:C:\\TEST\\BESTAND.TXT");
    EXPECT_EQ(rows[13], "Na aanroep FSplit staat in Dir :C:\\TEST\\ In Naam staat :BESTAND In Ext : .TXT");
    EXPECT_EQ(rows[14], "C:\\TEST\\BESTAND.TXT is verborgen.");
    EXPECT_EQ(std::vector<std::string>(rows.begin() + 15, rows.begin() + 22), dosboxRowsAfterHiding);
    EXPECT_EQ(runs.dos.exitCode, 0);
    EXPECT_TRUE(SameOutcome(runs, {driveFigures, attributeNotStored}));
    EXPECT_FALSE(builds.Dos().ExistsOnC("TEST"));
    EXPECT_FALSE(builds.Dos().ExistsOnC("TEST\\BESTAND.TXT"));
}

TEST(SchijfdemoOnDos, CtrlBreakDuringTheWaitEndsWith255AfterTheDirectoryIsGone) {
    BothBuilds builds;
    BothRuns runs = builds.Run({Schijfdemo, {}, Keys().Break()});
    ASSERT_TRUE(runs.dos.ran) << runs.dos.failure;
    EXPECT_EQ(runs.dos.exitCode, 255) << runs.dos.screen.Dump();
    EXPECT_TRUE(SameOutcome(runs, {driveFigures, attributeNotStored}));
    EXPECT_FALSE(builds.Dos().ExistsOnC("TEST"));
}

TEST(SchijfdemoOnDos, SaysTheDirectoryExistsAlready) {
    BothBuilds builds;
    BothRuns runs = builds.Run({Schijfdemo, {Directory("TEST")}, Keys().Enter()});
    ASSERT_TRUE(runs.dos.ran) << runs.dos.failure;
    EXPECT_EQ(runs.dos.screen.rows[2], "De directory C:\\Test  bestaat al") << runs.dos.screen.Dump();
    EXPECT_EQ(runs.dos.exitCode, 0);
    EXPECT_TRUE(SameOutcome(runs, {driveFigures, attributeNotStored}));
    EXPECT_FALSE(builds.Dos().ExistsOnC("TEST"));
}

TEST(SchijfdemoOnDos, StopsWhenTheNewNameExists) {
    BothBuilds builds;
    BothRuns runs =
        builds.Run({Schijfdemo, {Directory("TEST"), FileOf("TEST\\BESTAND.TXT", "oud")}, Keys().Enter()});
    ASSERT_TRUE(runs.dos.ran) << runs.dos.failure;
    EXPECT_TRUE(std::regex_match(runs.dos.screen.rows[7], std::regex(R"(Runtime error 005 at 0000:[0-9A-F]{4}\.)")))
        << runs.dos.screen.Dump();
    EXPECT_EQ(runs.dos.exitCode, 5);
    EXPECT_TRUE(SameOutcome(runs, {driveFigures, {7, 7, "the stop location is an address in each build's own image"}}));
    EXPECT_TRUE(builds.Dos().ExistsOnC("TEST\\BESTAND.DAT"));
    EXPECT_EQ(builds.Dos().ReadFromC("TEST\\BESTAND.TXT"), std::optional<std::string>("oud"));
}

TEST(SchijfdemoOnDos, StopsWhenTheDirectoryHoldsAnotherFile) {
    BothBuilds builds;
    BothRuns runs = builds.Run({Schijfdemo, {Directory("TEST"), FileOf("TEST\\ANDER.TXT", "x")}, Keys().Enter()});
    ASSERT_TRUE(runs.dos.ran) << runs.dos.failure;
    EXPECT_EQ(runs.dos.exitCode, 5) << runs.dos.screen.Dump();
    EXPECT_TRUE(builds.Dos().ExistsOnC("TEST\\ANDER.TXT"));
    EXPECT_FALSE(builds.Dos().ExistsOnC("TEST\\BESTAND.TXT"));
}

// Typed at the bottom row, the echo wraps and scrolls; the rows scrolled in take TextAttribute.
TEST(SchijfdemoOnDos, TheEchoScrollsAtTheBottomRowLikeTheOutput) {
    std::string text;
    for (int i = 0; i < 100; ++i)
        text += char('A' + i % 26);
    BothBuilds builds;
    BothRuns runs = builds.Run({Schijfdemo, {}, Keys().Text(text).Enter()});
    ASSERT_TRUE(runs.dos.ran) << runs.dos.failure;
    EXPECT_EQ(runs.dos.exitCode, 0) << runs.dos.screen.Dump();
    EXPECT_EQ(runs.dos.screen.rows[22], text.substr(0, 80)) << runs.dos.screen.Dump();
    EXPECT_EQ(runs.dos.screen.rows[23], text.substr(80));
    EXPECT_EQ(runs.dos.screen.cursorRow, 24);
    EXPECT_EQ(runs.dos.screen.cursorColumn, 0);
    for (size_t cell = 0; cell < runs.dos.screen.attributes.size(); ++cell)
        ASSERT_EQ(runs.dos.screen.attributes[cell], 0x07) << "cell " << cell;
    EXPECT_TRUE(SameOutcome(runs, {{0, 0, driveFigures.reason}, {13, 22, attributeNotStored.reason}}));
}
