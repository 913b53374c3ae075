// The same volume everywhere: each program first on the Linux build with drive C: a copy of the
// partitioned FAT16 image that DOSBox mounts, then under DOSBox on that image. The screens are the
// same, the order of a listing included, apart from what DOSBox 0.74 does not do; after the Linux
// run, fsck.fat passes and mtools shows what it left.

#include "both_builds.h"

#include "dosdiensten/dos_numbers.h"

#include <stdio.h>

using namespace dostest;

namespace {

std::string Shell(const std::string& command) {
    std::string full = "export MTOOLS_SKIP_CHECK=1 PATH=\"$PATH:/usr/sbin:/sbin\"; " + command + " 2>&1";
    FILE* pipe = popen(full.c_str(), "r");
    std::string text;
    char buffer[4096];
    size_t got;
    while (pipe != nullptr && (got = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        text.append(buffer, got);
    if (pipe != nullptr && pclose(pipe) != 0)
        text += "\n(failed)";
    return text;
}

// fsck.fat -n of the image's partition, copied out: empty when it finds nothing.
std::string CheckPartition(const std::string& image) {
    std::string volume = image + ".volume";
    Shell("dd if=" + Quote(image) + " of=" + Quote(volume) + " bs=512 skip=63 status=none");
    std::string report = Shell("fsck.fat -n " + Quote(volume));
    return report.find("(failed)") == std::string::npos ? "" : report;
}

std::string Mtools(const std::string& image, const std::string& command) {
    return Shell(command + " -i " + Quote(image + "@@32256") + " ");
}

const std::string attributeNotStored =
    "DOSBox 0.74 accepts 4301h without storing the attribute: the file stays visible to mask 0";
const std::string attributeReadBack = "DOSBox 0.74 reads back the attribute byte it created the file with, 0";

// schijfdemo's rows as DOSBox 0.74 shows them on the same image: its drive figures are the
// volume's too, but it keeps no attribute that 4301h sets.
std::vector<ExpectedRow> AsDosBoxShowsIt(const std::vector<std::string>& transcript) {
    std::vector<ExpectedRow> rows;
    std::vector<std::string> hiddenListing;
    for (size_t i = 0; i < transcript.size(); ++i)
        if (transcript[i] == "Met het juiste attribuut naar FindFirst")
            for (size_t j = i + 1; j < transcript.size() && !transcript[j].empty(); ++j)
                hiddenListing.push_back(transcript[j]);
    bool hidden = false;
    for (const std::string& row : transcript) {
        if (row.size() > 14 && row.substr(row.size() - 14) == " is verborgen.") {
            rows.push_back({row});
            hidden = true;
        } else if (hidden && row == "Geen bestanden." && !hiddenListing.empty()) {
            for (const std::string& listed : hiddenListing)
                rows.push_back({listed, attributeNotStored});
            hidden = false;
        } else if (row == "De waarde van Hidden = 2") {
            rows.push_back({"De waarde van Hidden = 0", attributeReadBack});
        } else {
            rows.push_back({row});
        }
    }
    return rows;
}

TEST(VolumeOnBothBuilds, SchijfdemoShowsTheSameDisk) {
    BothBuilds builds;
    Scenario scenario{Schijfdemo, {FileEntry("OUD.TXT", "oud")}, Keys().Enter()};
    scenario.linuxOnImage = true;
    BothRuns runs = builds.Run(scenario);
    ASSERT_TRUE(runs.dos.ran) << runs.dos.failure;
    EXPECT_TRUE(SameOutcome(runs, AsDosBoxShowsIt));
    EXPECT_EQ(CheckPartition(runs.hostDrive), "");
    std::string listing = Mtools(runs.hostDrive, "mdir -a ::");
    EXPECT_NE(listing.find("OUD      TXT         3"), std::string::npos) << listing;
    EXPECT_EQ(listing.find("TEST"), std::string::npos) << listing;
}

TEST(VolumeOnBothBuilds, DirlijstListsInTheSameOrder) {
    BothBuilds builds;
    Scenario scenario{Dirlijst,
                      {DatedFileEntry("ZETA.TXT", 10, 2001, 5, 6, 7, 8, 10), DatedFileEntry("ALFA.TXT", 2000, 1999, 12, 31, 23, 59, 58),
                       DatedFileEntry("GEHEIM.TXT", 5, 2010, 1, 2, 3, 4, 6, Hidden), DirectoryEntry("MAP"),
                       DatedFileEntry("MIDDEN.DAT", 300, 2020, 2, 29, 12, 0, 0, ReadOnly)},
                      {}};
    scenario.linuxOnImage = true;
    BothRuns runs = builds.Run(scenario);
    ASSERT_TRUE(runs.dos.ran) << runs.dos.failure;
    EXPECT_TRUE(SameOutcome(runs));
    ASSERT_GE(runs.linux.rows.size(), 3u);
    EXPECT_EQ(runs.linux.rows[0].substr(0, 8), "ZETA.TXT");
    EXPECT_EQ(runs.linux.rows[1].substr(0, 8), "ALFA.TXT");
    EXPECT_EQ(runs.linux.rows[2].substr(0, 10), "MIDDEN.DAT");
    EXPECT_EQ(CheckPartition(runs.hostDrive), "");
}

TEST(VolumeOnBothBuilds, TestbestandCreatesTheSameFile) {
    BothBuilds builds;
    Scenario scenario{Testbestand, {FileEntry("ANDER.TXT", "a")}, Keys().Enter()};
    scenario.linuxOnImage = true;
    BothRuns runs = builds.Run(scenario);
    ASSERT_TRUE(runs.dos.ran) << runs.dos.failure;
    EXPECT_TRUE(SameOutcome(runs));
    EXPECT_EQ(runs.linux.rows.at(0), "Nieuw bestand gemaakt");
    EXPECT_EQ(CheckPartition(runs.hostDrive), "");
    EXPECT_NE(Mtools(runs.hostDrive, "mdir -a ::").find("TEST     DAT         0"), std::string::npos);
    EXPECT_TRUE(builds.Dos().ExistsOnC("TEST.DAT"));
}

} // namespace
