// Records read back, the position moved, measured and cut, and the time stamp of an open file, on a
// real drive.

#include <errno.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>

#include "dosdiensten/files.h"
#include "dosdiensten/msdos.h"
#include "scratch_drive.h"

namespace {

// TEN.DAT: ten records of four bytes, "R0__" to "R9__", and two bytes more of an eleventh.
class RecordFile : public ScratchDrive {
  protected:
    // The base set-up comes first because it makes the scratch directory that Path needs. The file
    // is 10 * 4 + 2 = 42 bytes long, the size the length and truncation tests count from. Binding
    // the name does not open the file; each test opens it with its own record size.
    void SetUp() override {
        ScratchDrive::SetUp();
        std::string content;
        for (char n = '0'; n <= '9'; ++n)
            content += std::string("R") + n + "__";
        WriteFile(Path("TEN.DAT"), content + "XX");
        BindName(file, "TEN.DAT");
    }
    void TearDown() override {
        // The access mode is shared by all file variables and some tests set it to 0 or 1, so it
        // goes back to 2, reading and writing, for the next test.
        OpenAccessMode = 2;
        ScratchDrive::TearDown();
    }

    std::string Buffer(size_t bytes) const { return std::string(reinterpret_cast<const char*>(buffer), bytes); }

    FileVariable file{};
    uint8_t buffer[64] = {};
};

TEST_F(RecordFile, ReadsWholeRecordsFromWhereTheFileStands) {
    OpenFile(file, 4);
    ReadBlocks(file, buffer, 2);
    EXPECT_EQ(Buffer(8), "R0__R1__");
    // Positions count in records of the size given to OpenFile: record 7 starts at byte 28, and
    // reading one record leaves the position at 8.
    SeekRecord(file, 7);
    ReadBlocks(file, buffer, 1);
    EXPECT_EQ(Buffer(4), "R7__");
    EXPECT_EQ(FilePosition(file), 8u);
    EXPECT_EQ(IoError, 0);
}

TEST_F(RecordFile, AShortReadIs100WithoutACountAndTheNumberReadWithOne) {
    OpenFile(file, 4);
    SeekRecord(file, 9);
    // Three records are 12 bytes, but from byte 36 only 6 are left. Without a count variable that
    // is an error, yet the bytes that were there are still delivered.
    ReadBlocks(file, buffer, 3);
    EXPECT_EQ(IoError, 100) << "one whole record and two bytes were there";
    EXPECT_EQ(Buffer(6), "R9__XX");

    // A successful call does not clear IoError, so the 100 has to be removed by hand before the
    // next check.
    IoError = 0;
    SeekRecord(file, 8);
    // 99 is more than any read here can return, so the count must have been written by the call.
    uint16_t read = 99;
    // From byte 32 there are 10 bytes left: two whole records and two bytes. The read consumes
    // those two bytes as well, so the next one starts at the end and counts 0.
    ReadBlocks(file, buffer, 5, read);
    EXPECT_EQ(read, 2) << "the part of a record at the end does not count";
    EXPECT_EQ(IoError, 0);
    ReadBlocks(file, buffer, 1, read);
    EXPECT_EQ(read, 0) << "at the end";
    ReadBlocks(file, buffer, 0);
    EXPECT_EQ(IoError, 0) << "no records asked, none missing";
}

TEST_F(RecordFile, AReadOfNoBytesIsNoneReadWhateverAnEarlierCallLeftInErrno) {
    OpenFile(file, 4);
    // A return of 0 is no failure, so errno must not be consulted for it. The stale EBADF would
    // otherwise turn this empty read into an error.
    errno = EBADF;
    const msdos::Result<uint16_t> read = msdos::ReadHandle(file.FileHandle, buffer, 0);
    ASSERT_TRUE(read.Ok()) << read.Error();
    EXPECT_EQ(read.Value(), 0);
}

TEST_F(RecordFile, ReadingNeedsAnOpenVariableAndAHandleThatMayRead) {
    // The variable has a name but has not been opened, which gives 103 before any handle is used.
    ReadBlocks(file, buffer, 1);
    EXPECT_EQ(IoError, 103);
    IoError = 0;
    OpenAccessMode = 1; // writing only
    OpenFile(file, 4);
    ASSERT_EQ(IoError, 0);
    // Opening for writing only succeeds; the refusal comes at the read. The count must then be 0,
    // not the 99 left from before.
    uint16_t read = 99;
    ReadBlocks(file, buffer, 1, read);
    EXPECT_EQ(IoError, 5);
    EXPECT_EQ(read, 0);
}

TEST_F(RecordFile, AnErrorPendingStaysThroughReadsAndALaterOneReplacesIt) {
    OpenFile(file, 4);
    // A pending error neither blocks the calls that follow nor is cleared by their success: the
    // length is still measured while the 2 stays.
    IoError = 2;
    ReadBlocks(file, buffer, 1);
    SeekRecord(file, 3);
    EXPECT_EQ(FileLength(file), 10u);
    EXPECT_EQ(IoError, 2);
    // From record 3 only seven whole records are left of the twenty asked, and the new error takes
    // the place of the old one.
    ReadBlocks(file, buffer, 20);
    EXPECT_EQ(IoError, 100);
}

TEST_F(RecordFile, AReadOnlyFileOpensForReadingOnlyWithAccessMode0) {
    REQUIRE_EXTENDED_ATTRIBUTES();
    ASSERT_TRUE(testfiles::SetDosAttributes(Path("TEN.DAT"), ReadOnly));
    // The access mode is still 2 here, which also asks for writing, so the read-only attribute
    // refuses the open.
    OpenFile(file, 4);
    EXPECT_EQ(IoError, 5);
    IoError = 0;
    OpenAccessMode = 0;
    OpenFile(file, 4);
    ASSERT_EQ(IoError, 0);
    ReadBlocks(file, buffer, 1);
    EXPECT_EQ(Buffer(4), "R0__");
    uint8_t more[4] = {'w', 'w', 'w', 'w'};
    WriteBlocks(file, more, 1);
    EXPECT_EQ(IoError, 5) << "opened for reading only";
}

TEST_F(RecordFile, TheLengthCountsWholeRecordsAndLeavesThePosition) {
    OpenFile(file, 4);
    SeekRecord(file, 3);
    EXPECT_EQ(FileLength(file), 10u);
    EXPECT_EQ(FilePosition(file), 3u);
    // Opening again with another record size changes only the unit of the count: 42 / 3 = 14
    // records, and 42 / 100 rounds down to 0.
    OpenFile(file, 3);
    EXPECT_EQ(FileLength(file), 14u) << "42 bytes";
    OpenFile(file, 100);
    EXPECT_EQ(FileLength(file), 0u) << "less than one record";
    EXPECT_EQ(IoError, 0);
}

TEST_F(RecordFile, ASeekBeyondTheEndWritesThereAndTruncateCutsAtThePosition) {
    OpenFile(file, 4);
    // Record 12 starts at byte 48, past the end at 42. The seek alone is no error; the write
    // extends the file to 52 bytes, or 13 records.
    SeekRecord(file, 12);
    EXPECT_EQ(IoError, 0);
    WriteBlocks(file, "R12_", 1);
    EXPECT_EQ(FileLength(file), 13u);
    EXPECT_EQ(ReadFile(Path("TEN.DAT"))->size(), 52u);

    SeekRecord(file, 4);
    // The cut falls at the current position, 4 * 4 = 16 bytes, and the position then equals the
    // new length.
    TruncateFile(file);
    EXPECT_EQ(IoError, 0);
    EXPECT_EQ(ReadFile(Path("TEN.DAT")), "R0__R1__R2__R3__");
    EXPECT_EQ(FilePosition(file), 4u);
}

TEST_F(RecordFile, APositionBeyond32BitsIs201AndTheFileStaysWhereItWas) {
    OpenFile(file, 4);
    SeekRecord(file, 2);
    // 0x40000000 * 4 is 2^32, one more than 32 bits hold. The product must be checked before the
    // move, since a wrapped one would put the file at byte 0. 0x3FFFFFFF * 4 is 0xFFFFFFFC and
    // still fits.
    SeekRecord(file, 0x40000000u);
    EXPECT_EQ(IoError, 201);
    IoError = 0;
    EXPECT_EQ(FilePosition(file), 2u);
    SeekRecord(file, 0x3FFFFFFFu);
    EXPECT_EQ(IoError, 0) << "the last record a position of 32 bits reaches";
}

TEST_F(RecordFile, APositionBeyondWhatDosCanGiveIs5AndThePositionStays) {
    // The file is 2^32 + 10 bytes long, so its end has no 32-bit position; sparse, it need not
    // take up that space on the disk.
    testfiles::MakeSparseFile(Path("GROOT.DAT"), off_t(0x100000000) + 10);
    BindName(file, "GROOT.DAT");
    OpenFile(file, 1);
    SeekRecord(file, 7);
    // The length cannot be given and comes back as 0 with error 5. The position must be 7 again
    // afterwards, also on this failing path.
    EXPECT_EQ(FileLength(file), 0u);
    EXPECT_EQ(IoError, 5) << "the end lies beyond 4294967295";
    IoError = 0;
    EXPECT_EQ(FilePosition(file), 7u);
    SeekRecord(file, 0xFFFFFFFFu);
    ASSERT_EQ(IoError, 0);
    // One byte past 0xFFFFFFFF would be 2^32. The move is refused and the pointer stays, instead
    // of wrapping to 0.
    const msdos::Result<uint32_t> beyond = msdos::MovePointer(file.FileHandle, msdos::kFromCurrent, 1);
    EXPECT_EQ(beyond.Error(), 5);
    EXPECT_EQ(FilePosition(file), 0xFFFFFFFFu);
    const msdos::Result<uint32_t> before = msdos::MovePointer(file.FileHandle, msdos::kFromStart, 0);
    ASSERT_TRUE(before.Ok());
    // The offset from the current position is taken as signed, so uint32_t(-1) means one byte
    // back, which from 0 lies before the start.
    EXPECT_EQ(msdos::MovePointer(file.FileHandle, msdos::kFromCurrent, uint32_t(-1)).Error(), 5)
        << "before the start";
    EXPECT_EQ(msdos::MovePointer(file.FileHandle, 3, 0).Error(), 1) << "no such origin";
    EXPECT_EQ(FilePosition(file), 0u);
}

TEST_F(RecordFile, PositionOperationsOnAClosedVariableAre103) {
    const struct {
        const char* name;
        void (*operation)(FileVariable&);
    } operations[] = {
        {"SeekRecord", [](FileVariable& f) { SeekRecord(f, 1); }},
        {"FilePosition", [](FileVariable& f) { EXPECT_EQ(FilePosition(f), 0u); }},
        {"FileLength", [](FileVariable& f) { EXPECT_EQ(FileLength(f), 0u); }},
        {"TruncateFile", [](FileVariable& f) { TruncateFile(f); }},
        {"GetFileTime",
         [](FileVariable& f) {
             // A value other than 0, to show that the failing call sets the stamp to 0 and does
             // not leave it as it was.
             uint32_t stamp = 7;
             GetFileTime(f, stamp);
             EXPECT_EQ(stamp, 0u);
         }},
        {"SetFileTime", [](FileVariable& f) { SetFileTime(f, 0x28210000); }},
    };
    for (const auto& row : operations) {
        // Cleared for each row, or the 103 of one operation would hide that the next reported
        // nothing.
        IoError = 0;
        row.operation(file);
        EXPECT_EQ(IoError, 103) << row.name;
    }
    EXPECT_EQ(ReadFile(Path("TEN.DAT"))->size(), 42u);
}

TEST_F(RecordFile, TruncateOnAFileOpenedForReadingIs5) {
    OpenAccessMode = 0;
    OpenFile(file, 4);
    SeekRecord(file, 1);
    // The position is at byte 4, inside the file, so a cut that went through would show in the
    // size below.
    TruncateFile(file);
    EXPECT_EQ(IoError, 5);
    EXPECT_EQ(ReadFile(Path("TEN.DAT"))->size(), 42u);
}

// The stamp of 2000-01-01 12:00:00: date word (20 << 9 | 1 << 5 | 1), time word 12 << 11.
constexpr uint32_t kNewYear2000Noon = uint32_t(20 << 9 | 1 << 5 | 1) << 16 | 12 << 11;

TEST_F(RecordFile, TheTimeStampIsTheModificationTimeInLocalTimeBothWays) {
    testfiles::SetLocalModificationTime(Path("TEN.DAT"), 1994, 3, 2, 10, 27, 14);
    OpenFile(file, 4);
    uint32_t stamp = 0;
    GetFileTime(file, stamp);
    // The high word is the date, (1994 - 1980) << 9 | 3 << 5 | 2 = 0x1C62. The low word is the
    // time, 10 << 11 | 27 << 5 | 14 / 2 = 0x5367. Seconds are stored in steps of two.
    EXPECT_EQ(stamp, 0x1C625367u);

    SetFileTime(file, kNewYear2000Noon);
    EXPECT_EQ(IoError, 0);
    // The time is read from the host after closing, so it must also survive the close.
    CloseFile(file);
    struct stat status;
    ASSERT_EQ(stat(Path("TEN.DAT").c_str(), &status), 0);
    struct tm local;
    localtime_r(&status.st_mtime, &local);
    // struct tm counts years from 1900 and months from 0, so 100 and 0 are January 2000.
    EXPECT_EQ(local.tm_year, 100);
    EXPECT_EQ(local.tm_mon, 0);
    EXPECT_EQ(local.tm_mday, 1);
    EXPECT_EQ(local.tm_hour, 12);
    EXPECT_EQ(local.tm_min, 0);
    EXPECT_EQ(local.tm_sec, 0);
    EXPECT_EQ(status.st_mtim.tv_nsec, 0);
}

TEST_F(RecordFile, AStampThatIsNoCalendarTimeIs13AndTheTimeStays) {
    testfiles::SetLocalModificationTime(Path("TEN.DAT"), 1994, 3, 2, 10, 27, 14);
    OpenFile(file, 4);
    // Only the year 2000 is filled in, as 20 years after 1980. Each row adds a month and day in
    // the high word and, where needed, a time in the low word, with one field out of range. The
    // seconds field of 30 stands for 60 seconds.
    const uint32_t base = uint32_t(20 << 9) << 16;
    const struct {
        const char* name;
        uint32_t stamp;
    } rows[] = {
        {"month 0", base | uint32_t(1) << 16},
        {"month 13", base | uint32_t(13 << 5 | 1) << 16},
        {"day 0", base | uint32_t(1 << 5) << 16},
        {"30 February", base | uint32_t(2 << 5 | 30) << 16},
        {"hour 24", base | uint32_t(1 << 5 | 1) << 16 | 24 << 11},
        {"minute 60", base | uint32_t(1 << 5 | 1) << 16 | 60 << 5},
        {"second 60", base | uint32_t(1 << 5 | 1) << 16 | 30},
    };
    for (const auto& row : rows) {
        IoError = 0;
        SetFileTime(file, row.stamp);
        EXPECT_EQ(IoError, 13) << row.name;
    }
    // Reading the stamp back gives the time set at the start, so none of the refused stamps was
    // applied in part.
    IoError = 0;
    uint32_t stamp = 0;
    GetFileTime(file, stamp);
    EXPECT_EQ(stamp, 0x1C625367u);
}

TEST_F(RecordFile, TheStampFollowsTheTimeZone) {
    const char* before = getenv("TZ");
    // Copied, because the setenv below may invalidate the text that getenv points to. Afterwards
    // the pointer serves only to tell whether TZ was set at all.
    const std::string saved = before ? before : "";
    setenv("TZ", "UTC0", 1);
    tzset();
    OpenFile(file, 4);
    SetFileTime(file, kNewYear2000Noon);
    // In TZ the sign is the reverse of the usual one: CET-1 is one hour ahead of UTC. The tzset
    // after each change makes the time functions take up the new zone.
    setenv("TZ", "CET-1", 1);
    tzset();
    uint32_t stamp = 0;
    GetFileTime(file, stamp);
    if (before)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    // The zone belongs to the whole process, so it is put back for the tests that follow.
    tzset();
    EXPECT_EQ(IoError, 0);
    // The hour starts at bit 11 of the stamp, so 1 << 11 is one hour more. The file's own time has
    // not moved, as the host's figure below confirms.
    EXPECT_EQ(stamp, kNewYear2000Noon + (1 << 11)) << "12:00 UTC is 13:00 in CET";
    struct stat status;
    ASSERT_EQ(stat(Path("TEN.DAT").c_str(), &status), 0);
    EXPECT_EQ(status.st_mtime, 946728000) << "2000-01-01 12:00:00 UTC";
}

} // namespace
