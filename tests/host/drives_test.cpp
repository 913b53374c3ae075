// The drive table's start-up from DOS_DRIVE_<letter> and the start directory.
#include <limits.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dosdiensten/host/disk/drives.h"
#include "dosdiensten/host/disk/path_walk.h"
#include "dosdiensten/msdos.h"
#include "scratch_drive.h"

using testfiles::TreeSnapshot;

namespace {

class DriveStartUp : public ScratchDrive {
  protected:
    void SetUp() override {
        ScratchDrive::SetUp();
        char cwd[PATH_MAX];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        startDirectory = cwd;
        for (char letter = 'A'; letter <= 'Z'; ++letter) {
            std::string name = std::string("DOS_DRIVE_") + letter;
            if (const char* value = getenv(name.c_str()))
                saved.emplace_back(name, value);
            unsetenv(name.c_str());
        }
    }

    void TearDown() override {
        for (char letter = 'A'; letter <= 'Z'; ++letter)
            unsetenv((std::string("DOS_DRIVE_") + letter).c_str());
        for (auto& [name, value] : saved)
            setenv(name.c_str(), value.c_str(), 1);
        ASSERT_EQ(chdir(startDirectory.c_str()), 0);
        ScratchDrive::TearDown();
    }

    // Starts the table afresh from the environment, in that host directory.
    void StartIn(const std::string& directory) {
        ASSERT_EQ(chdir(directory.c_str()), 0) << directory;
        host::ResetDrives();
    }

    std::string Current(uint8_t drive = 0) {
        char directory[64];
        return msdos::GetCurrentDirectory(drive, directory).Ok() ? directory : "<error>";
    }

    static bool IsCurrent(const char* hostPath) {
        struct stat status;
        return stat(hostPath, &status) == 0 && host::IsCurrentDirectoryOfAnyDrive(status);
    }

    std::string startDirectory;
    std::vector<std::pair<std::string, std::string>> saved;
};

TEST_F(DriveStartUp, WithoutVariablesCIsTheStartDirectory) {
    MakeDirectory("sub");
    StartIn(Path("sub"));
    EXPECT_EQ(msdos::CurrentDrive(), 2);
    EXPECT_EQ(Current(), "");
    EXPECT_FALSE(host::DriveExists(3));
    msdos::Result<const char*> hostRoot = host::DriveRoot(2);
    ASSERT_EQ(hostRoot.Error(), 0);
    EXPECT_EQ(std::string(hostRoot.Value()), Path("sub"));
}

TEST_F(DriveStartUp, TheDeepestDriveHoldingTheStartDirectoryIsCurrent) {
    MakeDirectory("d");
    MakeDirectory("d/Lange map");
    MakeDirectory("d/Lange map/sub");
    setenv("DOS_DRIVE_C", root.c_str(), 1);
    setenv("DOS_DRIVE_D", Path("d").c_str(), 1);
    StartIn(Path("d/Lange map/sub"));
    EXPECT_EQ(msdos::CurrentDrive(), 3);
    EXPECT_EQ(Current(), "LANGEM~1\\SUB");
    EXPECT_EQ(Current(3), ""); // C: stays at its root
    EXPECT_TRUE(IsCurrent(Path("d/Lange map/sub").c_str()));
    EXPECT_TRUE(IsCurrent(root.c_str()));
    EXPECT_FALSE(IsCurrent(Path("d/Lange map").c_str()));
}

TEST_F(DriveStartUp, AStartOutsideEveryDriveIsCAtItsRoot) {
    MakeDirectory("c");
    MakeDirectory("elsewhere");
    setenv("DOS_DRIVE_C", Path("c").c_str(), 1);
    StartIn(Path("elsewhere"));
    EXPECT_EQ(msdos::CurrentDrive(), 2);
    EXPECT_EQ(Current(), "");
}

TEST_F(DriveStartUp, WithoutCTheOnlyDriveMappedIsCurrent) {
    MakeDirectory("d");
    setenv("DOS_DRIVE_D", Path("d").c_str(), 1);
    StartIn(root);
    EXPECT_FALSE(host::DriveExists(2));
    EXPECT_EQ(msdos::CurrentDrive(), 3);
    msdos::SelectDrive(2);
    EXPECT_EQ(msdos::CurrentDrive(), 3); // no drive C: to select
}

TEST_F(DriveStartUp, AMissingDirectoryIsADriveThatIsNotReady) {
    setenv("DOS_DRIVE_C", Path("missing").c_str(), 1);
    StartIn(root);
    EXPECT_TRUE(host::DriveExists(2));
    EXPECT_EQ(host::DriveRoot(2).Error(), 152);
    EXPECT_EQ(msdos::CurrentDrive(), 2);
    EXPECT_EQ(Current(), ""); // 47h needs no disk
}

// A missing directory is no set-up failure: the drive is not ready until it appears, and again
// once it is removed.
TEST_F(DriveStartUp, ADirectoryThatAppearsLaterIsOpenedThenAndOneRemovedIsNotReady) {
    setenv("DOS_DRIVE_C", Path("later").c_str(), 1);
    StartIn(root);
    host::OpenDriveRoots();
    EXPECT_EQ(msdos::GetAttributes("C:\\X.TXT").Error(), 152);
    MakeDirectory("later");
    MakeFile("later/X.TXT");
    EXPECT_EQ(msdos::GetAttributes("C:\\X.TXT").Error(), 0);
    ASSERT_EQ(unlink(Path("later/X.TXT").c_str()), 0);
    ASSERT_EQ(rmdir(Path("later").c_str()), 0);
    EXPECT_EQ(msdos::GetAttributes("C:\\X.TXT").Error(), 152);
}

// A start directory without a path: removed while the process stood in it, or deeper than the host's
// longest path. Neither C: nor a relative drive directory can then be told, and no stand-in (the
// host's root) is taken: no drive exists, and the entry's set-up ends the run with 254.
class StartWithoutPath : public DriveStartUp {
  protected:
    void TearDown() override {
        if (depth > 0) {
            // Deeper than remove_all can name: removed from the bottom up, one step at a time.
            GoDown();
            for (; depth > 0; --depth) {
                ASSERT_EQ(chdir(".."), 0);
                ASSERT_EQ(rmdir(Step().c_str()), 0);
            }
        }
        DriveStartUp::TearDown();
    }

    void StandIn(bool deep) {
        if (!deep) {
            MakeDirectory("gone");
            ASSERT_EQ(chdir(Path("gone").c_str()), 0);
            ASSERT_EQ(rmdir(Path("gone").c_str()), 0);
            return;
        }
        if (depth > 0)
            return GoDown();
        // More than PATH_MAX bytes below the scratch directory.
        MakeDirectory("deep");
        ASSERT_EQ(chdir(Path("deep").c_str()), 0);
        for (; depth * (Step().size() + 1) <= PATH_MAX; ++depth) {
            ASSERT_EQ(mkdir(Step().c_str(), 0755), 0);
            ASSERT_EQ(chdir(Step().c_str()), 0);
        }
    }

    void GoDown() {
        ASSERT_EQ(chdir(Path("deep").c_str()), 0);
        for (int level = 0; level < depth; ++level)
            ASSERT_EQ(chdir(Step().c_str()), 0);
    }

    static std::string Step() { return std::string(200, 'd'); }

    int depth = 0;
};

struct PathlessStart {
    const char* what;
    bool deep;             // else removed
    const char* driveC;    // DOS_DRIVE_C, or none
    const char* hostError; // as standard error names it
};

const PathlessStart kPathlessStarts[] = {
    {"removed, C: the start directory", false, nullptr, "No such file or directory"},
    {"removed, C: relative to it", false, "etc", "No such file or directory"},
    {"removed, C: absolute", false, "/etc", "No such file or directory"},
    {"deeper than the longest path", true, nullptr, "File name too long"},
    {"deeper than the longest path, C: relative to it", true, "etc", "File name too long"},
};

TEST_F(StartWithoutPath, NoDriveExistsAndTheEntryEndsWith254) {
    for (const PathlessStart& start : kPathlessStarts) {
        SCOPED_TRACE(start.what);
        if (start.driveC != nullptr)
            setenv("DOS_DRIVE_C", start.driveC, 1);
        else
            unsetenv("DOS_DRIVE_C");
        StandIn(start.deep);
        host::ResetDrives();
        for (uint8_t drive = 0; drive < host::DriveCount; ++drive)
            EXPECT_FALSE(host::DriveExists(drive)) << static_cast<int>(drive);
        EXPECT_EQ(msdos::GetAttributes("C:\\ETC\\PASSWD").Error(), msdos::kInvalidDrive);
        EXPECT_EQ(msdos::GetAttributes("\\ETC\\PASSWD").Error(), msdos::kInvalidDrive);
        EXPECT_EXIT(
            {
                host::OpenDriveRoots();
                exit(0);
            },
            testing::ExitedWithCode(254), std::string("the start directory: ") + start.hostError);
        ASSERT_EQ(chdir(startDirectory.c_str()), 0);
    }
}

// What stands at a drive directory's path once the directory has been removed during the run.
struct AfterRemoval {
    const char* what;
    const char* directory; // a directory made again, with a file of the old name, or none
    const char* link;      // a link put there to that target, or none
};

const AfterRemoval kAfterRemovals[] = {
    {"nothing", nullptr, nullptr},
    {"a directory made again", "drive", nullptr},
    {"a link to a directory outside", nullptr, "outside"},
    {"a link to the host's root", nullptr, "/"},
};

// A directory opened as a drive and removed during the run is gone for good: the drive is not
// ready for every call that needs it, by absolute and by relative names, and its path is never
// opened again, so nothing put there since is touched.
TEST_F(DriveStartUp, ADriveDirectoryRemovedDuringTheRunIsNotReadyForTheRestOfIt) {
    for (const AfterRemoval& after : kAfterRemovals) {
        SCOPED_TRACE(after.what);
        const std::string drive = Path("drive"), outside = Path("outside");
        for (const std::string& tree : {drive, outside}) {
            testfiles::MakeDirectory(tree);
            testfiles::MakeDirectory(tree + "/SUB");
            WriteFile(tree + "/X.TXT", "x");
            WriteFile(tree + "/SUB/Y.TXT", "y");
        }
        setenv("DOS_DRIVE_C", drive.c_str(), 1);
        StartIn(root);
        host::OpenDriveRoots();
        ASSERT_TRUE(msdos::ChangeDirectory("C:\\SUB").Ok());
        ASSERT_TRUE(msdos::GetAttributes("Y.TXT").Ok());

        std::filesystem::remove_all(drive);
        if (after.directory != nullptr) {
            testfiles::MakeDirectory(drive);
            testfiles::MakeDirectory(drive + "/SUB");
            WriteFile(drive + "/X.TXT", "x");
            WriteFile(drive + "/SUB/Y.TXT", "y");
        }
        if (after.link != nullptr)
            ASSERT_EQ(symlink(after.link[0] == '/' ? after.link : Path(after.link).c_str(), drive.c_str()), 0);
        const std::vector<std::string> outsideBefore = TreeSnapshot(outside);
        const bool standing = after.directory != nullptr || after.link != nullptr;
        const std::vector<std::string> madeAgainBefore = standing ? TreeSnapshot(drive) : std::vector<std::string>{};

        for (const char* name : {"C:\\X.TXT", "\\X.TXT", "Y.TXT", "C:\\SUB\\Y.TXT", "C:\\ETC\\PASSWD"}) {
            SCOPED_TRACE(name);
            EXPECT_EQ(msdos::GetAttributes(name).Error(), msdos::kDriveNotReady);
            EXPECT_EQ(msdos::OpenFile(name, 0).Error(), msdos::kDriveNotReady);
            EXPECT_EQ(msdos::DeleteFile(name).Error(), msdos::kDriveNotReady);
            EXPECT_EQ(msdos::FindFirst(name, 0).Error(), msdos::kDriveNotReady);
        }
        EXPECT_EQ(msdos::FindFirst("C:\\*.*", Directory).Error(), msdos::kDriveNotReady);
        EXPECT_EQ(msdos::FindFirst("*.*", 0).Error(), msdos::kDriveNotReady);
        EXPECT_EQ(msdos::CreateFile("C:\\NIEUW.TXT", 0).Error(), msdos::kDriveNotReady);
        EXPECT_EQ(msdos::MakeDirectory("NIEUW").Error(), msdos::kDriveNotReady);
        EXPECT_EQ(msdos::ChangeDirectory("C:\\SUB").Error(), msdos::kDriveNotReady);
        EXPECT_EQ(msdos::RenameFile("C:\\X.TXT", "C:\\Z.TXT").Error(), msdos::kDriveNotReady);
        EXPECT_EQ(msdos::SetAttributes("C:\\X.TXT", ReadOnly).Error(), msdos::kDriveNotReady);
        EXPECT_EQ(TreeSnapshot(outside), outsideBefore);
        if (standing)
            EXPECT_EQ(TreeSnapshot(drive), madeAgainBefore);

        std::filesystem::remove_all(drive);
        std::filesystem::remove_all(outside);
    }
}

// A drive's directory that is there but cannot be opened, for want of a descriptor, ends the run
// before its first step with the set-up failure's exit code and the cause on standard error.
TEST_F(DriveStartUp, NoDescriptorForADriveDirectoryIsAHostSetUpFailure) {
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const std::string directory(1, letter);
        MakeDirectory(directory);
        setenv((std::string("DOS_DRIVE_") + letter).c_str(), Path(directory).c_str(), 1);
    }
    EXPECT_EXIT(
        {
            const int lowest = dup(0); // the lowest descriptor free: two more, then no more
            close(lowest);
            struct rlimit limit;
            getrlimit(RLIMIT_NOFILE, &limit);
            limit.rlim_cur = static_cast<rlim_t>(lowest) + 2;
            setrlimit(RLIMIT_NOFILE, &limit);
            host::ResetDrives();
            host::OpenDriveRoots();
            exit(0);
        },
        testing::ExitedWithCode(254), "drive [A-Z]: .*: Too many open files");
}

} // namespace
