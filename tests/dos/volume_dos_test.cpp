// The same volume everywhere: each program first on the Linux build with drive C: a copy of the FAT
// image that DOSBox mounts, then under DOSBox on that image, for both layouts DOSBox mounts (a
// partitioned FAT16 hard disk and a 1.44 MB FAT12 floppy). The screens are the same, the order of a
// listing included, apart from what DOSBox 0.74 does not do; after the Linux run, fsck.fat passes
// and mtools shows what it left.

#include "both_builds.h"
#include "schijfdemo_rows.h"
#include "support/test_names.h"

#include "dosdiensten/dos_numbers.h"

using namespace dostest;

namespace {

struct Layout {
    const char* name;
    DiskLayout layout;
};
TEST_CASE_NAMES(Layout)

// A shell command's output, "(failed)" on a line below when it did not end with 0.
std::string Shell(const std::string& command) {
    const testfiles::ShellOutput output = testfiles::RunShellCommand(command);
    return output.status == 0 ? output.text : output.text + "\n(failed)";
}

class VolumeOnBothBuilds : public testing::TestWithParam<Layout> {
  protected:
    DiskLayout Disk() const { return GetParam().layout; }

    // fsck.fat -n of the image's volume, copied out: empty when it finds nothing.
    std::string CheckVolume(const std::string& image) const {
        std::string volume = image + ".volume";
        Shell("dd if=" + Quote(image) + " of=" + Quote(volume) +
              " bs=512 skip=" + std::to_string(VolumeOffset(Disk()) / 512) + " status=none");
        std::string report = Shell("fsck.fat -n " + Quote(volume));
        return report.find("(failed)") == std::string::npos ? "" : report;
    }

    // An mtools command on the image's volume, its target last.
    std::string Mtools(const std::string& image, const std::string& command, const std::string& target) const {
        return Shell(command + " -i " + Quote(MtoolsVolume(image, Disk())) + " " + Quote(target));
    }
};

// schijfdemo's drive figures are the volume's on both builds.
std::vector<ExpectedRow> AsDosBoxShowsIt(const std::vector<std::string>& transcript) {
    return SchijfdemoAsDosBoxShowsIt(transcript, DriveFigures::SameVolume);
}

TEST_P(VolumeOnBothBuilds, SchijfdemoShowsTheSameDisk) {
    BothBuilds builds(Disk());
    Scenario scenario{Schijfdemo, {FileEntry("OUD.TXT", "oud")}, Keys().Enter()};
    scenario.linuxOnImage = true;
    BothRuns runs = builds.Run(scenario);
    ASSERT_TRUE(runs.dos.ran) << runs.dos.failure;
    EXPECT_TRUE(SameOutcome(runs, AsDosBoxShowsIt));
    EXPECT_EQ(CheckVolume(runs.hostDrive), "");
    std::string listing = Mtools(runs.hostDrive, "mdir -a", "::");
    EXPECT_NE(listing.find("OUD      TXT         3"), std::string::npos) << listing;
    EXPECT_EQ(listing.find("TEST"), std::string::npos) << listing;
    EXPECT_EQ(Mtools(runs.hostDrive, "mtype", "::/OUD.TXT"), "oud");
}

TEST_P(VolumeOnBothBuilds, DirlijstListsInTheSameOrder) {
    BothBuilds builds(Disk());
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
    EXPECT_EQ(CheckVolume(runs.hostDrive), "");
    const std::string attributes = Mtools(runs.hostDrive, "mattrib", "::/*.*");
    EXPECT_NE(attributes.find("  A   H      ::/GEHEIM.TXT"), std::string::npos) << attributes;
    EXPECT_NE(attributes.find("  A    R     ::/MIDDEN.DAT"), std::string::npos) << attributes;
}

TEST_P(VolumeOnBothBuilds, TestbestandCreatesTheSameFile) {
    BothBuilds builds(Disk());
    Scenario scenario{Testbestand, {FileEntry("ANDER.TXT", "a")}, Keys().Enter()};
    scenario.linuxOnImage = true;
    BothRuns runs = builds.Run(scenario);
    ASSERT_TRUE(runs.dos.ran) << runs.dos.failure;
    EXPECT_TRUE(SameOutcome(runs));
    EXPECT_EQ(runs.linux.rows.at(0), "Nieuw bestand gemaakt");
    EXPECT_EQ(CheckVolume(runs.hostDrive), "");
    EXPECT_NE(Mtools(runs.hostDrive, "mdir -a", "::").find("TEST     DAT         0"), std::string::npos);
    EXPECT_TRUE(builds.Dos().ExistsOnC("TEST.DAT"));
}

INSTANTIATE_TEST_SUITE_P(Layouts, VolumeOnBothBuilds,
                         testing::Values(Layout{"fat16_hard_disk", DiskLayout::HardDisk},
                                         Layout{"fat12_floppy", DiskLayout::Floppy}),
                         testnames::ByCaseName());

} // namespace
