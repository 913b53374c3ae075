// schijfdemo in a pseudo-terminal: the rows of a whole run, the variants of its working directory, the
// stops at the rename and at the removal, a missing and a not-ready drive C:, and Ctrl-C at the end.

#include "harness/programs.h"
#include "harness/terminal_session.h"
#include "support/files.h"

#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>

#include <algorithm>
#include "support/test_names.h"

using namespace e2e;
using namespace testfiles;

namespace {

const std::string capacityText = "De capaciteit van de hard disk = :";
const std::string freeText = "Vrije schijfruimte  :";

// Rows 3 to 24 of a run on a drive whose working directory holds nothing else.
std::vector<std::string> RowsAfterTheDriveFigures(const std::string& directoryRow) {
    return {
        directoryRow,
        "BESTAND.DAT op schijf gezet",
        "Bestanden :",
        "BESTAND.DAT",
        "",
        "Bestand is veranderd in BESTAND.TXT",
        "Bestanden :",
        "BESTAND.TXT",
        "",
        "Na aanroepen van FExpand staat in Bestandsnaam:C:\\TEST\\BESTAND.TXT",
        "",
        "Na aanroep FSplit staat in Dir :C:\\TEST\\ In Naam staat :BESTAND In Ext : .TXT",
        "C:\\TEST\\BESTAND.TXT is verborgen.",
        "Geen bestanden.",
        "",
        "Met het juiste attribuut naar FindFirst",
        "Bestanden :",
        "BESTAND.TXT",
        "",
        "De waarde van Hidden = 2",
        "Geen bestanden.",
        "",
    };
}

const std::string made = "Er is een directory C:\\Test  gemaakt";
const std::string existing = "De directory C:\\Test  bestaat al";

// The host's figures in the drive query's words: 512-byte sectors, the fewest sectors per cluster (up
// to 64) that keep the clusters within 65535, else 65535 clusters of 32 KiB; free space capped alike.
struct DriveFigures {
    long long capacity;
    long long freeLeast; // from the blocks free to anyone
    long long freeMost;  // from the blocks free to root
};

long long InClusters(unsigned long long totalBytes, unsigned long long bytes) {
    for (unsigned long long cluster = 512; cluster <= 64 * 512; cluster *= 2)
        if (totalBytes / cluster <= 65535)
            return static_cast<long long>(std::min(bytes / cluster, 65535ULL) * cluster);
    return static_cast<long long>(std::min(bytes / 32768, 65535ULL) * 32768);
}

DriveFigures FiguresOf(const std::string& directory) {
    struct statvfs figures {};
    EXPECT_EQ(statvfs(directory.c_str(), &figures), 0);
    unsigned long long total = 1ULL * figures.f_blocks * figures.f_frsize;
    return {InClusters(total, total), InClusters(total, 1ULL * figures.f_bavail * figures.f_frsize),
            InClusters(total, 1ULL * figures.f_bfree * figures.f_frsize)};
}

std::optional<long long> FigureIn(const std::string& row, const std::string& before) {
    const std::string after = " bytes";
    if (row.rfind(before, 0) != 0 || row.size() < before.size() + after.size() ||
        row.compare(row.size() - after.size(), after.size(), after) != 0)
        return std::nullopt;
    std::string number = row.substr(before.size(), row.size() - before.size() - after.size());
    if (number.empty() || number.find_first_not_of("-0123456789") != std::string::npos)
        return std::nullopt;
    return std::stoll(number);
}

// Other tests write and remove files on the same file system while this one runs.
constexpr long long parallelSlack = 16LL << 20;

void ExpectDriveFigures(const TerminalSession& session, const DriveFigures& before,
                        const DriveFigures& after) {
    std::optional<long long> capacity = FigureIn(session.Row(0), capacityText);
    std::optional<long long> free = FigureIn(session.Row(1), freeText);
    ASSERT_TRUE(capacity) << "row 0";
    ASSERT_TRUE(free) << "row 1";
    EXPECT_EQ(*capacity, before.capacity);
    long long least = std::min(before.freeLeast, after.freeLeast);
    long long most = std::max(before.freeMost, after.freeMost);
    if (least == most) { // capped: the figure cannot move
        EXPECT_EQ(*free, least);
    } else {
        EXPECT_GE(*free, least - parallelSlack);
        EXPECT_LE(*free, most + parallelSlack);
    }
    EXPECT_LE(*free, *capacity);
}

void ExpectRows(const TerminalSession& session, int first, const std::vector<std::string>& expected) {
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(session.Row(first + static_cast<int>(i)), expected[i]) << "row " << first + i;
}

void ExpectEmptyFrom(const TerminalSession& session, int first) {
    for (int row = first; row < session.screen().Rows(); ++row)
        EXPECT_EQ(session.Row(row), "") << "row " << row;
}

// The stop message on the row, with that error number, and the run ended with it.
void ExpectStop(const TerminalSession& session, int row, int error) {
    std::optional<StopMessage> stop = ParseStopMessage(session.Row(row));
    ASSERT_TRUE(stop) << "no stop message on row " << row;
    EXPECT_EQ(stop->error, error);
    EXPECT_TRUE(session.ExitedWith(error));
    EXPECT_EQ(session.Cursor().row, row + 1);
    EXPECT_EQ(session.Cursor().column, 0);
}

struct DriveCase {
    const char* name;
    bool driveCByEnvironment; // else C: is the directory the program starts in
};

TEST_CASE_NAMES(DriveCase)

} // namespace

class SchijfdemoOnANewDrive : public testing::TestWithParam<DriveCase> {};

TEST_P(SchijfdemoOnANewDrive, ShowsEveryStepWaitsForEnterAndLeavesNothing) {
    ScratchDirectory drive, start;
    RunOptions options = ProgramIn(SCHIJFDEMO_PATH, drive.path());
    if (GetParam().driveCByEnvironment) {
        options.workingDirectory = start.path();
        options.environment = {{"DOS_DRIVE_C", drive.path()}};
    }
    DriveFigures before = FiguresOf(drive.path());
    TerminalSession session(options);
    ASSERT_TRUE(session.WaitForInputWait());
    DriveFigures after = FiguresOf(drive.path());
    ExpectDriveFigures(session, before, after);
    ExpectRows(session, 2, RowsAfterTheDriveFigures(made));
    EXPECT_EQ(session.Cursor().row, 24);
    EXPECT_EQ(session.Cursor().column, 0);
    EXPECT_EQ(Entries(drive.path()), std::vector<std::string>{}) << "the directory is gone before the wait";

    session.Type("ja");
    ASSERT_TRUE(session.WaitForRow(24, "ja"));
    session.PressEnter();
    ASSERT_TRUE(session.WaitForExit());
    EXPECT_TRUE(session.ExitedWith(0));
    EXPECT_TRUE(session.ModesAsAtStart());
    EXPECT_EQ(Entries(drive.path()), std::vector<std::string>{});
    EXPECT_EQ(Entries(start.path()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Drives, SchijfdemoOnANewDrive,
                         testing::Values(DriveCase{"StartDirectory", false}, DriveCase{"DosDriveC", true}),
                         testnames::ByCaseName());

// A small file system of its own (a tmpfs in a mount namespace of this test's process, where the
// test may make one), so that the drive figures are exact and below the cap.
class SchijfdemoOnASmallDrive : public testing::TestWithParam<int> {
  protected:
    void SetUp() override {
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            GTEST_SKIP() << "no mount namespace of its own here";
        std::string size = "size=" + std::to_string(GetParam()) + "m";
        if (mount("tmpfs", drive.path().c_str(), "tmpfs", 0, size.c_str()) != 0)
            GTEST_SKIP() << "no tmpfs can be mounted here";
        mounted = true;
    }
    void TearDown() override {
        if (mounted)
            umount2(drive.path().c_str(), MNT_DETACH);
    }

    ScratchDirectory drive;
    bool mounted = false;
};

TEST_P(SchijfdemoOnASmallDrive, ShowsTheDrivesFiguresInClusters) {
    DriveFigures figures = FiguresOf(drive.path());
    ASSERT_EQ(figures.freeLeast, figures.freeMost);
    TerminalSession session(ProgramIn(SCHIJFDEMO_PATH, drive.path()));
    ASSERT_TRUE(session.WaitForInputWait());
    EXPECT_EQ(session.Row(0), capacityText + std::to_string(figures.capacity) + " bytes");
    EXPECT_EQ(session.Row(1), freeText + std::to_string(figures.freeLeast) + " bytes");
    ExpectRows(session, 2, RowsAfterTheDriveFigures(made));
    session.PressEnter();
    ASSERT_TRUE(session.WaitForExit());
    EXPECT_TRUE(session.ExitedWith(0));
}

// 20 MiB: 40960 clusters of one sector; 100 MiB: 51200 clusters of four.
INSTANTIATE_TEST_SUITE_P(Sizes, SchijfdemoOnASmallDrive, testing::Values(20, 100),
                         [](const auto& info) { return std::to_string(info.param) + "MiB"; });

class SchijfdemoWithItsDirectory : public testing::TestWithParam<std::string> {};

// The host directory's name matches "C:\Test " whatever its case; the run removes it all the same.
TEST_P(SchijfdemoWithItsDirectory, EmptySaysItExistsAndRunsOn) {
    ScratchDirectory drive;
    MakeDirectory(drive / GetParam());
    TerminalSession session(ProgramIn(SCHIJFDEMO_PATH, drive.path()));
    ASSERT_TRUE(session.WaitForInputWait());
    ExpectRows(session, 2, RowsAfterTheDriveFigures(existing));
    session.PressEnter();
    ASSERT_TRUE(session.WaitForExit());
    EXPECT_TRUE(session.ExitedWith(0));
    EXPECT_EQ(Entries(drive.path()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(HostNames, SchijfdemoWithItsDirectory, testing::Values("TEST", "test"));

// Each listing holds the other file too, in the directory's order; the removal then fails.
TEST(Schijfdemo, AnotherFileInItsDirectoryStopsTheRemovalWith5) {
    ScratchDirectory drive;
    MakeDirectory(drive / "TEST");
    WriteFile(drive / "TEST/ANDER.TXT", "anders");
    RunOptions options = ProgramIn(SCHIJFDEMO_PATH, drive.path());
    options.rows = 40;
    TerminalSession session(options);
    ASSERT_TRUE(session.WaitForExit());

    auto pair = [&](int row, const std::string& name) {
        std::vector<std::string> shown{session.Row(row), session.Row(row + 1)};
        std::sort(shown.begin(), shown.end());
        EXPECT_EQ(shown, (std::vector<std::string>{"ANDER.TXT", name}))
            << "rows " << row << " and " << row + 1;
    };
    EXPECT_EQ(session.Row(2), existing);
    EXPECT_EQ(session.Row(3), "BESTAND.DAT op schijf gezet");
    EXPECT_EQ(session.Row(4), "Bestanden :");
    pair(5, "BESTAND.DAT");
    ExpectRows(session, 7, {"", "Bestand is veranderd in BESTAND.TXT", "Bestanden :"});
    pair(10, "BESTAND.TXT");
    ExpectRows(session, 12,
               {"", "Na aanroepen van FExpand staat in Bestandsnaam:C:\\TEST\\BESTAND.TXT", "",
                "Na aanroep FSplit staat in Dir :C:\\TEST\\ In Naam staat :BESTAND In Ext : .TXT",
                "C:\\TEST\\BESTAND.TXT is verborgen.", "Bestanden :", "ANDER.TXT", "",
                "Met het juiste attribuut naar FindFirst", "Bestanden :"});
    pair(22, "BESTAND.TXT");
    ExpectRows(session, 24, {"", "De waarde van Hidden = 2", "Bestanden :", "ANDER.TXT", ""});
    ExpectStop(session, 29, 5);
    ExpectEmptyFrom(session, 30);
    EXPECT_EQ(Entries(drive.path()), std::vector<std::string>{"TEST"});
    EXPECT_EQ(Entries(drive / "TEST"), std::vector<std::string>{"ANDER.TXT"});
    EXPECT_EQ(ReadFile(drive / "TEST/ANDER.TXT"), "anders");
}

TEST(Schijfdemo, AnExistingBestandTxtStopsTheRenameWith5) {
    ScratchDirectory drive;
    MakeDirectory(drive / "TEST");
    WriteFile(drive / "TEST/BESTAND.TXT", "al hier");
    TerminalSession session(ProgramIn(SCHIJFDEMO_PATH, drive.path()));
    ASSERT_TRUE(session.WaitForExit());
    ExpectRows(session, 2, {existing, "BESTAND.DAT op schijf gezet", "Bestanden :"});
    std::vector<std::string> listed{session.Row(5), session.Row(6)};
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<std::string>{"BESTAND.DAT", "BESTAND.TXT"}));
    EXPECT_EQ(session.Row(7), "");
    ExpectStop(session, 8, 5);
    ExpectEmptyFrom(session, 9);
    EXPECT_EQ(Entries(drive / "TEST"), (std::vector<std::string>{"BESTAND.DAT", "BESTAND.TXT"}));
    EXPECT_EQ(ReadFile(drive / "TEST/BESTAND.DAT"), "Dit is tekst voor in het bestand.");
    EXPECT_EQ(ReadFile(drive / "TEST/BESTAND.TXT"), "al hier");
}

class SchijfdemoWithItsDirectoryLinkedOutside : public testing::TestWithParam<bool> {};

// A TEST that links to a directory outside the drive is refused where the run enters it: the
// directory there, its BESTAND.DAT included, stays as it was.
TEST_P(SchijfdemoWithItsDirectoryLinkedOutside, StopsWith5AndLeavesThatDirectory) {
    ScratchDirectory drive, outside;
    WriteFile(outside / "BESTAND.DAT", "van buiten");
    const std::string target =
        GetParam() ? outside.path() : "../" + outside.path().substr(outside.path().rfind('/') + 1);
    ASSERT_EQ(symlink(target.c_str(), (drive / "TEST").c_str()), 0);
    const std::vector<std::string> before = TreeSnapshot(outside.path());
    TerminalSession session(ProgramIn(SCHIJFDEMO_PATH, drive.path()));
    ASSERT_TRUE(session.WaitForExit());
    ExpectRows(session, 2, {existing});
    ExpectStop(session, 3, 5);
    ExpectEmptyFrom(session, 4);
    EXPECT_EQ(TreeSnapshot(outside.path()), before);
    EXPECT_EQ(Entries(drive.path()), std::vector<std::string>{"TEST"});
}

INSTANTIATE_TEST_SUITE_P(Targets, SchijfdemoWithItsDirectoryLinkedOutside, testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "Absolute" : "Relative"); });

struct MissingDriveCase {
    const char* name;
    bool driveCNamesAMissingDirectory; // else only D: exists
    int error;
};

TEST_CASE_NAMES(MissingDriveCase)

class SchijfdemoWithoutDriveC : public testing::TestWithParam<MissingDriveCase> {};

// The drive queries give -1, the unchecked creation "exists", and entering the directory stops the run.
TEST_P(SchijfdemoWithoutDriveC, ShowsMinusOneAndStopsWhenEnteringTheDirectory) {
    ScratchDirectory start, other;
    RunOptions options = ProgramIn(SCHIJFDEMO_PATH, start.path());
    if (GetParam().driveCNamesAMissingDirectory)
        options.environment = {{"DOS_DRIVE_C", other / "ontbreekt"}};
    else
        options.environment = {{"DOS_DRIVE_D", other.path()}};
    TerminalSession session(options);
    ASSERT_TRUE(session.WaitForExit());
    ExpectRows(session, 0, {capacityText + "-1 bytes", freeText + "-1 bytes", existing});
    ExpectStop(session, 3, GetParam().error);
    ExpectEmptyFrom(session, 4);
    EXPECT_EQ(Entries(start.path()), std::vector<std::string>{});
    EXPECT_EQ(Entries(other.path()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Cases, SchijfdemoWithoutDriveC,
                         testing::Values(MissingDriveCase{"NoDriveC", false, 15},
                                         MissingDriveCase{"DriveCNotReady", true, 152}),
                         testnames::ByCaseName());

// The mark and its line end on the bottom row scroll the screen by one.
TEST(Schijfdemo, CtrlCDuringTheLastWaitEndsWith255) {
    ScratchDirectory drive;
    TerminalSession session(ProgramIn(SCHIJFDEMO_PATH, drive.path()));
    ASSERT_TRUE(session.WaitForInputWait());
    ASSERT_EQ(session.Row(23), "");
    session.PressInterruptKey();
    ASSERT_TRUE(session.WaitForExit());
    EXPECT_TRUE(session.ExitedWith(255));
    EXPECT_EQ(session.Row(23), "^C");
    EXPECT_EQ(session.Row(24), "");
    EXPECT_EQ(session.Cursor().row, 24);
    EXPECT_EQ(session.Cursor().column, 0);
    ASSERT_EQ(session.screen().ScrolledOff().size(), 1u);
    EXPECT_EQ(session.screen().ScrolledOff()[0].rfind(capacityText, 0), 0u);
    EXPECT_EQ(session.Row(0).rfind(freeText, 0), 0u);
    EXPECT_TRUE(session.ModesAsAtStart());
    EXPECT_EQ(Entries(drive.path()), std::vector<std::string>{});
}
