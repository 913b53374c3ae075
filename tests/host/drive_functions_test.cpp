// The current drive and directories (0Eh, 19h, 3Bh, 47h) and path resolution on a real directory.
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <utility>

#include "dosdiensten/host/disk/host_path.h"
#include "dosdiensten/msdos.h"
#include "scratch_drive.h"

namespace {

class DriveFunctions : public ScratchDrive {
  protected:
    // The drive is counted from 1 here, 0 being the current one, so 3 is C:. The text has no drive
    // letter and no leading backslash, which makes the root an empty string. A failure therefore
    // needs a text of its own, "<error>", and its code stays in lastError.
    std::string Current(uint8_t drive = 0) {
        char directory[64];
        msdos::Status status = msdos::GetCurrentDirectory(drive, directory);
        lastError = status.Error();
        return status.Ok() ? directory : "<error>";
    }
    uint16_t lastError = 0;
};

TEST_F(DriveFunctions, ChangeDirectoryDropsTheTrailingBlankAndKeepsTheDosForm) {
    MakeDirectory("TEST");
    MakeDirectory("TEST/Lange map");
    EXPECT_EQ(Current(), "");
    EXPECT_EQ(msdos::ChangeDirectory("C:\\Test ").Error(), 0);
    EXPECT_EQ(Current(), "TEST");
    EXPECT_EQ(Current(3), "TEST");
    // A relative name, looked up below TEST. "Lange map" has a blank and is longer than eight
    // characters, so its DOS name is LANGEM~1, and that form is reported back.
    EXPECT_EQ(msdos::ChangeDirectory("langem~1").Error(), 0);
    EXPECT_EQ(Current(), "TEST\\LANGEM~1");
    EXPECT_EQ(msdos::ChangeDirectory("..").Error(), 0);
    EXPECT_EQ(Current(), "TEST");
    EXPECT_EQ(msdos::ChangeDirectory("..\\..\\..").Error(), 0); // .. stops at the root
    EXPECT_EQ(Current(), "");
}

TEST_F(DriveFunctions, ChangeDirectoryErrors) {
    MakeFile("FILE.TXT");
    EXPECT_EQ(msdos::ChangeDirectory("NOSUCH").Error(), 3);
    // A file where a directory is needed gives the same 3 as a missing name; only the missing
    // drive below has a code of its own, 15.
    EXPECT_EQ(msdos::ChangeDirectory("FILE.TXT").Error(), 3);
    EXPECT_EQ(msdos::ChangeDirectory("NOSUCH\\SUB").Error(), 3);
    EXPECT_EQ(msdos::ChangeDirectory("Q:\\").Error(), 15);
    EXPECT_EQ(Current(), "");
}

// The current directory is kept open: moved on the host, it stays the current one and keeps the name
// DOS entered it by; removed, relative names give 3 until the next change of directory.
TEST_F(DriveFunctions, ACurrentDirectoryMovedOnTheHostStaysCurrent) {
    MakeDirectory("SUB");
    ASSERT_EQ(msdos::ChangeDirectory("SUB").Error(), 0);
    ASSERT_EQ(rename(Path("SUB").c_str(), Path("MOVED").c_str()), 0);
    EXPECT_EQ(Current(), "SUB");
    // A relative name is looked up through the directory held open, not through its old path, so
    // the new file lands in MOVED.
    msdos::Result<uint16_t> created = msdos::CreateFile("NEW.TXT", 0);
    ASSERT_TRUE(created.Ok()) << created.Error();
    EXPECT_EQ(msdos::CloseHandle(created.Value()).Error(), 0);
    EXPECT_TRUE(Exists(Path("MOVED/NEW.TXT")));
    SearchRecord record;
    // FindFirst puts what it finds in the transfer area, so that must point to a live record
    // before the search.
    msdos::SetTransferArea(&record);
    EXPECT_EQ(msdos::FindFirst("NEW.TXT", 0).Error(), 0);
    // The remembered name is replaced only by a change of directory; this one goes by the host's
    // new name.
    EXPECT_EQ(msdos::ChangeDirectory("\\MOVED").Error(), 0);
    EXPECT_EQ(Current(), "MOVED");
}

TEST_F(DriveFunctions, ACurrentDirectoryRemovedOnTheHostGivesPathNotFoundUntilTheNextChange) {
    MakeDirectory("SUB");
    MakeFile("TOP.TXT");
    ASSERT_EQ(msdos::ChangeDirectory("SUB").Error(), 0);
    ASSERT_EQ(rmdir(Path("SUB").c_str()), 0);
    SearchRecord record;
    msdos::SetTransferArea(&record);
    EXPECT_EQ(msdos::FindFirst("*.*", 0).Error(), 3);
    EXPECT_EQ(msdos::CreateFile("NEW.TXT", 0).Error(), 3);
    // TOP.TXT exists in the root, so the 3 shows that a relative name does not fall back to the
    // root when its directory is gone.
    EXPECT_EQ(msdos::GetAttributes("TOP.TXT").Error(), 3);
    EXPECT_EQ(msdos::GetAttributes("\\TOP.TXT").Error(), 0); // from the root: as ever
    EXPECT_EQ(Current(), "SUB");
    EXPECT_EQ(msdos::ChangeDirectory("\\").Error(), 0);
    EXPECT_EQ(msdos::GetAttributes("TOP.TXT").Error(), 0);
    // The failed CreateFile above must not have made the directory again.
    EXPECT_FALSE(Exists(Path("SUB")));
}

TEST_F(DriveFunctions, DrivesThatDoNotExistOrAreNotReady) {
    // MapDrive, SelectDrive and CurrentDrive count from 0, so D: is 3 and Q: is 16. Current counts
    // from 1, which makes Q: 17 there.
    host::MapDrive(3, Path("missing").c_str()); // D: names a directory that is not there
    msdos::SelectDrive(16);                     // Q: does not exist: the current drive stays
    EXPECT_EQ(msdos::CurrentDrive(), 2);
    Current(17);
    EXPECT_EQ(lastError, 15);
    EXPECT_EQ(msdos::ChangeDirectory("D:\\").Error(), 152);
    EXPECT_EQ(host::ResolvePath("D:X").Error(), 152);
    EXPECT_EQ(host::ResolvePath("Q:X").Error(), 15);
    EXPECT_EQ(msdos::GetAttributes("D:X").Error(), 152);
    EXPECT_EQ(msdos::FindFirst("D:*.*", 0).Error(), 152);
    // A search on a drive that does not exist reports 3, where ResolvePath gives 15 for the same
    // drive. On a drive that is not ready both give 152.
    EXPECT_EQ(msdos::FindFirst("Q:*.*", 0).Error(), 3);
    // A drive that is not ready can still be selected; only one that does not exist is refused.
    msdos::SelectDrive(3);
    EXPECT_EQ(msdos::CurrentDrive(), 3);
}

TEST_F(DriveFunctions, ResolvePathMatchesWithoutCaseAndCutsTo83) {
    MakeDirectory("Sub");
    MakeFile("Sub/bestandj.dat");
    MakeFile("Sub/bestandje.dat"); // no 8.3 name: it shows as BESTAN~1.DAT
    host::ResolvedPath resolved;
    // On an error the result is set back to an empty ResolvedPath, so no check can pass on what an
    // earlier call left.
    auto resolve = [&resolved](const char* path) {
        msdos::Result<host::ResolvedPath> result = host::ResolvePath(path);
        resolved = result.Ok() ? std::move(result.Value()) : host::ResolvedPath{};
        return result.Error();
    };
    ASSERT_EQ(resolve("C:\\SUB\\BESTANDJ.DAT"), 0);
    EXPECT_TRUE(resolved.exists);
    EXPECT_EQ(std::string(resolved.hostPath), Path("Sub/bestandj.dat"));
    // The name is cut to eight and three characters before the lookup: BESTANDJE.DATA becomes
    // BESTANDJ.DAT and finds bestandj.dat. The longer bestandje.dat is reached only by its short
    // name, as below.
    ASSERT_EQ(resolve("sub\\BESTANDJE.DATA"), 0);
    EXPECT_TRUE(resolved.exists);
    EXPECT_EQ(std::string(resolved.hostPath), Path("Sub/bestandj.dat"));
    ASSERT_EQ(resolve("sub\\bestan~1.dat"), 0);
    EXPECT_EQ(std::string(resolved.hostPath), Path("Sub/bestandje.dat"));
    // The trailing dot and blank are dropped. A name that does not exist yet gets its DOS form in
    // capitals, while the existing directory keeps the host's spelling: Sub/NEW.TXT.
    ASSERT_EQ(resolve("sub\\new.txt. "), 0);
    EXPECT_FALSE(resolved.exists);
    EXPECT_EQ(std::string(resolved.hostPath), Path("Sub/NEW.TXT"));
    ASSERT_EQ(resolve("C:\\"), 0);
    EXPECT_TRUE(resolved.isRoot);
    EXPECT_EQ(resolve("C:\\..\\..\\SUB"), 0);
    EXPECT_EQ(std::string(resolved.hostPath), Path("Sub"));
    EXPECT_EQ(resolve("SUB/BESTANDJ.DAT"), 3); // "/" is no separator
    EXPECT_EQ(resolve("NOSUCH\\X"), 3);
    // Two backslashes leave an empty name between them, which is refused as a path not found.
    EXPECT_EQ(resolve("A\\\\B"), 3);
}

} // namespace
