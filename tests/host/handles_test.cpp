// The host's table of DOS handles, through the MS-DOS functions.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "scratch_drive.h"

namespace {

using HandleTable = ScratchDrive;

// Opening and creating draw on the same numbers. With 5 closed and 6 still in use, the next file
// gets 5 and not 7.
TEST_F(HandleTable, GivesOutTheLowestFreeNumberFromFiveOn) {
    WriteFile(Path("A.DAT"), "");
    msdos::Result<uint16_t> a = msdos::OpenFile("A.DAT", 2);
    msdos::Result<uint16_t> b = msdos::CreateFile("B.DAT", 0);
    ASSERT_TRUE(a.Ok() && b.Ok());
    EXPECT_EQ(a.Value(), 5);
    EXPECT_EQ(b.Value(), 6);
    ASSERT_TRUE(msdos::CloseHandle(5).Ok());
    EXPECT_EQ(msdos::OpenFile("B.DAT", 0).Value(), 5);
}

TEST_F(HandleTable, ANumberThatIsNotOpenIsError6) {
    // 7 could be a file's number but is not open, 20 is the first past the files' last number 19,
    // and 0xFFFF lies far outside.
    for (uint16_t number : {uint16_t{7}, uint16_t{20}, uint16_t{0xFFFF}}) {
        EXPECT_EQ(msdos::CloseHandle(number).Error(), 6) << number;
        EXPECT_EQ(msdos::WriteHandle(number, "x", 1).Error(), 6) << number;
    }
    msdos::Result<uint16_t> file = msdos::CreateFile("X.DAT", 0);
    ASSERT_TRUE(msdos::CloseHandle(file.Value()).Ok());
    EXPECT_EQ(msdos::CloseHandle(file.Value()).Error(), 6) << "closed twice";
}

TEST_F(HandleTable, StandardHandlesStayOpenOnTheHostWhenClosed) {
    // Closing frees the DOS number only. The process keeps its descriptor 1, which the test
    // program's own output needs. The next file then gets 1, below the usual 5, and writes to
    // handle 1 go to that file.
    ASSERT_TRUE(msdos::CloseHandle(1).Ok());
    EXPECT_NE(fcntl(1, F_GETFD), -1) << "the process's standard output";
    EXPECT_EQ(msdos::CreateFile("OUT.DAT", 0).Value(), 1) << "the number is free for a file";
    ASSERT_TRUE(msdos::WriteHandle(1, "abc", 3).Ok());
    EXPECT_EQ(ReadFile(Path("OUT.DAT")), "abc");
}

// A process started with its standard input or output closed: a file opened then must not take the
// descriptor of either, or the stop message would land in the file and keys would be read from it.
TEST_F(HandleTable, AFileNeverTakesTheDescriptorOfAClosedStandardHandle) {
    // The descriptors are closed in a child, so the test process keeps its own. The child reports
    // through its exit code, and _exit keeps it from flushing output buffers copied from the
    // parent.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // From here the host would hand out 0 and 1 first, as the lowest free descriptors.
        close(0);
        close(1);
        msdos::Result<uint16_t> file = msdos::CreateFile("DATA.DAT", 0);
        if (!file.Ok())
            _exit(1);
        // Goes to standard output, which is closed; the empty file checked at the end shows that
        // the character did not land there.
        msdos::WriteCharacter('!');
        if (!msdos::CloseHandle(file.Value()).Ok())
            _exit(2);
        _exit(fcntl(0, F_GETFD) == -1 && fcntl(1, F_GETFD) == -1 ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: not created, 2: not closed, 3: a standard descriptor open";
    EXPECT_EQ(ReadFile(Path("DATA.DAT")), "");
}

TEST_F(HandleTable, AuxiliaryAndPrinterTakeEveryByte) {
    for (uint16_t number : {uint16_t{3}, uint16_t{4}}) {
        // The full count must come back, as a smaller one would look like a short write.
        msdos::Result<uint16_t> written = msdos::WriteHandle(number, "abc", 3);
        EXPECT_TRUE(written.Ok());
        EXPECT_EQ(written.Value(), 3);
    }
}

TEST_F(HandleTable, WritingThroughAHandleOpenedForReadingIsRefused) {
    WriteFile(Path("A.DAT"), "keep");
    msdos::Result<uint16_t> file = msdos::OpenFile("A.DAT", 0);
    ASSERT_TRUE(file.Ok());
    EXPECT_EQ(msdos::WriteHandle(file.Value(), "x", 1).Error(), 5);
    EXPECT_EQ(ReadFile(Path("A.DAT")), "keep");
}

// The first write leaves the position at 2, so the write of no bytes cuts "ab23456789" to "ab".
// WriteBlocks with a count of 0 must not do this.
TEST_F(HandleTable, AWriteOfNoBytesEndsTheFileAtThePosition) {
    WriteFile(Path("A.DAT"), "0123456789");
    msdos::Result<uint16_t> file = msdos::OpenFile("A.DAT", 2);
    ASSERT_TRUE(msdos::WriteHandle(file.Value(), "ab", 2).Ok());
    ASSERT_TRUE(msdos::WriteHandle(file.Value(), "", 0).Ok());
    EXPECT_EQ(ReadFile(Path("A.DAT")), "ab");
}

TEST_F(HandleTable, AccessCodesBeyondTheKnownOnesAreError12) {
    WriteFile(Path("A.DAT"), "");
    // 0x52 and 0x72 are the accepted 0x42 with 0x10 and 0x30 added.
    for (uint8_t access : {uint8_t{3}, uint8_t{7}, uint8_t{0x08}, uint8_t{0x52}, uint8_t{0x72}})
        EXPECT_EQ(msdos::OpenFile("A.DAT", access).Error(), 12) << int(access);
    EXPECT_TRUE(msdos::OpenFile("A.DAT", 0x42).Ok()) << "sharing: deny none";
}

// Erasing is refused with 5 as well, and the directory must still be there afterwards.
TEST_F(HandleTable, OpeningOrCreatingADirectoryIsRefused) {
    mkdir(Path("SUB").c_str(), 0755);
    EXPECT_EQ(msdos::OpenFile("SUB", 0).Error(), 5);
    EXPECT_EQ(msdos::CreateFile("SUB", 0).Error(), 5);
    EXPECT_EQ(msdos::DeleteFile("SUB").Error(), 5);
    EXPECT_TRUE(IsDirectory(Path("SUB")));
}

TEST_F(HandleTable, NewFilesTakeTheirDosNameInCapitals) {
    // The name is cut to eight and three characters: "bestandje" loses its last letter and "data"
    // becomes DAT. Renaming puts the new name in capitals too.
    msdos::Result<uint16_t> file = msdos::CreateFile("c:\\bestandje.data", 0);
    ASSERT_TRUE(file.Ok());
    EXPECT_TRUE(Exists(Path("BESTANDJ.DAT")));
    ASSERT_TRUE(msdos::RenameFile("BESTANDJ.DAT", "nieuw.txt").Ok());
    EXPECT_TRUE(Exists(Path("NIEUW.TXT")));
}

} // namespace
