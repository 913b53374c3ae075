// Making, entering and removing directories, with the drive step of ChangeDirectory.

#include "dosdiensten/files.h"
#include "scratch_drive.h"
#include "support/test_names.h"

namespace {

// Lets the tests ask for the current directory of either drive, since each drive keeps its own
// whether or not it is the current one.
class DirectoriesOnDrive : public ScratchDrive {
  protected:
    // GetCurrentDirectory counts drives one higher than the Drive constants, as DOS keeps 0 there
    // for the current drive. The text has neither drive letter nor leading backslash, so the root
    // gives an empty string.
    std::string CurrentDirectoryOf(uint8_t drive) {
        char directory[64];
        EXPECT_TRUE(msdos::GetCurrentDirectory(drive + 1, directory).Ok());
        return directory;
    }
};

TEST_F(DirectoriesOnDrive, WorkingDirectoryWithATrailingBlankIsMadeEnteredAndRemovedAsTest) {
    ::MakeDirectory("C:\\Test "); // not the fixture's own
    EXPECT_EQ(IoError, 0);
    EXPECT_TRUE(IsDirectory(Path("TEST")));
    ChangeDirectory("C:\\Test ");
    EXPECT_EQ(IoError, 0);
    EXPECT_EQ(CurrentDirectoryOf(DriveC), "TEST");
    ::MakeDirectory("C:\\Test ");
    EXPECT_EQ(IoError, 5) << "it exists";
    // Cleared by hand, so that the 0 expected below speaks for ChangeDirectory and RemoveDirectory
    // and not for the refused call above.
    IoError = 0;
    // Leaving comes first: a directory that is current on its drive cannot be removed and would
    // give 16.
    ChangeDirectory("..");
    RemoveDirectory("C:\\Test ");
    EXPECT_EQ(IoError, 0);
    EXPECT_FALSE(Exists(Path("TEST")));
    EXPECT_EQ(CurrentDirectoryOf(DriveC), "");
}

struct DirectoryFailure {
    const char* name;
    // A plain function pointer, so the lambdas in the table capture nothing and name their paths
    // in full or relative to what SetUp made current.
    void (*operation)();
    uint16_t ioError;
};

TEST_CASE_NAMES(DirectoryFailure)

// On C: the directory SUB\DEEP, current on C:; drive D: exists with EMPTY current;
// Q: does not exist.
class TwoDrives : public DirectoriesOnDrive {
  protected:
    // The directories are made by host calls, so the start does not depend on the MakeDirectory
    // under test. D: must be mapped before it can be entered, and C: is entered last so that it
    // ends as the current drive while D: remembers EMPTY.
    void SetUp() override {
        DirectoriesOnDrive::SetUp();
        mkdir(Path("SUB").c_str(), 0755);
        mkdir(Path("SUB/DEEP").c_str(), 0755);
        mkdir((d / "EMPTY").c_str(), 0755);
        host::MapDrive(DriveD, d.path().c_str());
        ChangeDirectory("D:\\EMPTY");
        ChangeDirectory("C:\\SUB\\DEEP");
        ASSERT_EQ(IoError, 0);
    }

    // The host directory behind D:, a member so that it lasts as long as the test uses the drive.
    ScratchDirectory d;
};

// The two drives, and on C: also the directory FULL, holding a file.
class DirectoryFailing : public TwoDrives, public testing::WithParamInterface<DirectoryFailure> {
  protected:
    // X.DAT has no contents but is still an entry, which keeps FULL from being removed; it also
    // serves as the file that RemoveDirectory is wrongly given.
    void SetUp() override {
        TwoDrives::SetUp();
        mkdir(Path("FULL").c_str(), 0755);
        WriteFile(Path("FULL/X.DAT"), "");
    }
};

// SetUp has asserted that IoError is 0, so the number found here comes from the one operation.
TEST_P(DirectoryFailing, SetsTheMsDosNumber) {
    GetParam().operation();
    EXPECT_EQ(IoError, GetParam().ioError);
}

// A missing path gives 3, and so does removing a file; a drive that is missing or no letter gives
// 15. Removing a directory that is current gives 16 on either drive, also when named by a dot. SUB
// is only the parent of the current one, so it fails with 5, like FULL, because it still holds an
// entry.
INSTANTIATE_TEST_SUITE_P(
    Table, DirectoryFailing,
    testing::Values(DirectoryFailure{"MakeExisting", [] { MakeDirectory("C:\\FULL"); }, 5},
                    DirectoryFailure{"MakeInMissingParent", [] { MakeDirectory("C:\\NONE\\NEW"); }, 3},
                    DirectoryFailure{"MakeOnMissingDrive", [] { MakeDirectory("Q:\\NEW"); }, 15},
                    DirectoryFailure{"RemoveMissing", [] { RemoveDirectory("C:\\NONE"); }, 3},
                    DirectoryFailure{"RemoveAFile", [] { RemoveDirectory("C:\\FULL\\X.DAT"); }, 3},
                    DirectoryFailure{"RemoveNotEmpty", [] { RemoveDirectory("C:\\FULL"); }, 5},
                    DirectoryFailure{"RemoveTheCurrent", [] { RemoveDirectory("C:\\SUB\\DEEP"); }, 16},
                    DirectoryFailure{"RemoveTheCurrentByARelativePath", [] { RemoveDirectory("."); }, 16},
                    DirectoryFailure{"RemoveTheCurrentOfAnotherDrive", [] { RemoveDirectory("D:\\EMPTY"); },
                                     16},
                    DirectoryFailure{"RemoveTheParentOfTheCurrent", [] { RemoveDirectory("C:\\SUB"); }, 5},
                    DirectoryFailure{"ChangeToMissing", [] { ChangeDirectory("C:\\NONE"); }, 3},
                    DirectoryFailure{"ChangeToMissingDrive", [] { ChangeDirectory("Q:\\"); }, 15},
                    DirectoryFailure{"ChangeToNoLetter", [] { ChangeDirectory("1:\\"); }, 15}),
    testnames::ByCaseName());

// The drive step of ChangeDirectory: what becomes current, on which drive, after each path.
struct DriveStep {
    const char* name;
    const char* path;
    uint16_t ioError;
    // Checked apart from ioError, because a failing change can still switch drives: D:\NONE gives
    // 3 and leaves D: current.
    uint8_t currentDrive;
    const char* onC; // the current directory of C: afterwards
    const char* onD;
};

TEST_CASE_NAMES(DriveStep)

class ChangeDirectoryDriveStep : public TwoDrives, public testing::WithParamInterface<DriveStep> {};

// Both drives are checked after each path, so a step that moves the wrong drive's directory is
// noticed as well.
TEST_P(ChangeDirectoryDriveStep, LeavesTheDrivesAsMsDosDoes) {
    const DriveStep& step = GetParam();
    ChangeDirectory(Text(step.path));
    EXPECT_EQ(IoError, step.ioError);
    EXPECT_EQ(msdos::CurrentDrive(), step.currentDrive);
    EXPECT_EQ(CurrentDirectoryOf(DriveC), step.onC);
    EXPECT_EQ(CurrentDirectoryOf(DriveD), step.onD);
}

// In all these cases both directories stay as SetUp left them; only the current drive and the
// error number differ. The small letter in d: shows that case does not count in a drive letter.
INSTANTIATE_TEST_SUITE_P(
    Table, ChangeDirectoryDriveStep,
    testing::Values(
        // A missing drive leaves the current drive and directory.
        DriveStep{"AMissingDrive", "q:\\SUB", 15, DriveC, "SUB\\DEEP", "EMPTY"},
        // A missing directory on another drive still makes that drive current.
        DriveStep{"AMissingDirectoryOnAnotherDrive", "D:\\NONE", 3, DriveD, "SUB\\DEEP", "EMPTY"},
        DriveStep{"ABareDriveChangesOnlyTheCurrentDrive", "d:", 0, DriveD, "SUB\\DEEP", "EMPTY"},
        DriveStep{"AnEmptyPathDoesNothing", "", 0, DriveC, "SUB\\DEEP", "EMPTY"}),
    testnames::ByCaseName());

// Runs once, outside the table, which works because no SetUp here asks for the parameter.
TEST_F(DirectoryFailing, DotDotEntersTheParentOnTheCurrentDrive) {
    ChangeDirectory("..");
    EXPECT_EQ(IoError, 0);
    EXPECT_EQ(CurrentDirectoryOf(DriveC), "SUB");
    // Relative to SUB this is the same C:\SUB\DEEP that gives 16 in the table while it is current.
    RemoveDirectory("DEEP");
    EXPECT_EQ(IoError, 0) << "no longer current";
}

} // namespace
