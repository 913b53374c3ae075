// The file variable on a real drive: its states, the error numbers, the operations on an open file.

#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>

#include <utility>

#include "dosdiensten/files.h"
#include "scratch_drive.h"
#include "support/test_names.h"

namespace {

// Runs a FileVariable through binding, opening, creating, writing, closing, renaming and erasing
// on a scratch drive, then compares its fields, the global error variables and the bytes in the
// host's files. A table of transitions covers the effect of an operation in a given state; the
// tests after it cover names, contents, short writes, error numbers and attributes. IoError is
// shared by the file operations and is not cleared by a success, so a test that expects several
// outcomes must know which value is pending. Attribute calls report in LastDosError instead.
class FileVariableOnDrive : public ScratchDrive {
  protected:
    // The base set-up comes first because Path needs the directory it prepares. Ten different
    // digits show at which position a later write landed.
    void SetUp() override {
        ScratchDrive::SetUp();
        WriteFile(Path("DATA.BIN"), "0123456789");
    }
};

// ---- the state table ------------------------------------------------------------------------------

enum class Start : uint8_t { NeverBound, Closed, Open };

// The events of the table, on a variable bound to DATA.BIN (or never bound) in the drive's directory.
using Event = void (*)(FileVariable& file, const std::string& drive);

void Bind(FileVariable& f, const std::string&) {
    BindName(f, "DATA.BIN");
}
void Create(FileVariable& f, const std::string&) {
    CreateFile(f, 128);
}
void Open(FileVariable& f, const std::string&) {
    OpenFile(f, 128);
}
// The file goes behind the variable's back. When the variable starts open, OpenFile closes it
// before it fails with 2, so it ends Closed and not Open.
void OpenMissing(FileVariable& f, const std::string& drive) {
    unlink((drive + "/DATA.BIN").c_str());
    OpenFile(f, 128);
}
// A directory under the bound name makes creation fail even when the tests run as root, whom
// permission bits would not stop.
void CreateOverADirectory(FileVariable& f, const std::string& drive) {
    unlink((drive + "/DATA.BIN").c_str());
    mkdir((drive + "/DATA.BIN").c_str(), 0755);
    CreateFile(f, 128);
}
void Close(FileVariable& f, const std::string&) {
    CloseFile(f);
}
void CloseAClosedHandle(FileVariable& f, const std::string&) {
    // Closing the handle below the variable leaves OpenState at Open, so CloseFile meets error 6
    // and still has to end in Closed. A failed ASSERT returns from this helper only; the test that
    // called it goes on.
    ASSERT_TRUE(msdos::CloseHandle(f.FileHandle).Ok());
    CloseFile(f);
}
// Fit only for a variable that is not open, where 103 comes back. On one opened with record size
// 16, a single record would reach past the two bytes of "x".
void Write(FileVariable& f, const std::string&) {
    WriteBlocks(f, "x", 1);
}
void Rename(FileVariable& f, const std::string&) {
    RenameFile(f, "NEW.BIN");
}
// Works on the name and not on the handle, so an open variable stays Open.
void Erase(FileVariable& f, const std::string&) {
    EraseFile(f);
}

// One row: bring a variable to the start state, run the event, compare with the rest. The expected
// ioError counts from a pending value of 0.
struct Transition {
    const char* name;
    Start start;
    Event event;
    FileState end;
    uint16_t ioError;
    bool keepsHandleAndRecordSize; // else: a new handle and record size 128
};

TEST_CASE_NAMES(Transition)

const Transition transitions[] = {
    {"BindNeverBound", Start::NeverBound, Bind, FileState::Closed, 0, true},
    {"BindClosed", Start::Closed, Bind, FileState::Closed, 0, true},
    {"CreateClosed", Start::Closed, Create, FileState::Open, 0, false},
    {"OpenClosed", Start::Closed, Open, FileState::Open, 0, false},
    {"OpenClosedMissing", Start::Closed, OpenMissing, FileState::Closed, 2, true},
    {"CreateClosedFailing", Start::Closed, CreateOverADirectory, FileState::Closed, 5, true},
    {"OpenOpen", Start::Open, Open, FileState::Open, 0, false},
    {"CreateOpen", Start::Open, Create, FileState::Open, 0, false},
    {"OpenOpenFailing", Start::Open, OpenMissing, FileState::Closed, 2, true},
    {"CloseOpen", Start::Open, Close, FileState::Closed, 0, true},
    {"CloseOpenFailing", Start::Open, CloseAClosedHandle, FileState::Closed, 6, true},
    {"CreateNeverBound", Start::NeverBound, Create, FileState::NeverBound, 102, true},
    {"OpenNeverBound", Start::NeverBound, Open, FileState::NeverBound, 102, true},
    {"CloseClosed", Start::Closed, Close, FileState::Closed, 103, true},
    {"CloseNeverBound", Start::NeverBound, Close, FileState::NeverBound, 103, true},
    {"WriteClosed", Start::Closed, Write, FileState::Closed, 103, true},
    {"WriteNeverBound", Start::NeverBound, Write, FileState::NeverBound, 103, true},
    {"RenameOpen", Start::Open, Rename, FileState::Open, 0, true},
    {"RenameClosed", Start::Closed, Rename, FileState::Closed, 0, true},
    {"EraseOpen", Start::Open, Erase, FileState::Open, 0, true},
    {"EraseClosed", Start::Closed, Erase, FileState::Closed, 0, true},
};

// Each row runs as a test of its own with a newly written DATA.BIN, so a row that unlinks or
// replaces the file does not disturb the next.
class FileVariableTransition : public FileVariableOnDrive, public testing::WithParamInterface<Transition> {};

TEST_P(FileVariableTransition, EndsInTheStateAndErrorOfTheTable) {
    const Transition& row = GetParam();
    // A value-initialised variable already counts as NeverBound, so that start needs no further
    // step.
    FileVariable file{};
    if (row.start != Start::NeverBound)
        BindName(file, "DATA.BIN");
    if (row.start == Start::Open) {
        // Record size 16 differs from the 128 the events use, so a size left over from this
        // opening cannot pass for a new one.
        OpenFile(file, 16);
        ASSERT_EQ(IoError, 0);
    }
    // Copied after the start state is reached and before the event, as the reference for rows that
    // must leave handle and record size alone.
    const FileVariable before = file;

    row.event(file, root);

    EXPECT_EQ(file.OpenState, row.end);
    EXPECT_EQ(IoError, row.ioError);
    if (row.keepsHandleAndRecordSize) {
        // Also holds after a close or a failed opening: the state changes to Closed, but the old
        // handle number and record size remain in the variable.
        EXPECT_EQ(file.FileHandle, before.FileHandle);
        EXPECT_EQ(file.RecordSize, before.RecordSize);
    } else {
        // Numbers 0 to 4 are the standard handles, so a file opened by name gets 5 or higher.
        EXPECT_GT(file.FileHandle, 4);
        EXPECT_EQ(file.RecordSize, 128);
    }
    // An opening that closed the variable first leaves no handle behind but its own.
    if (row.start == Start::Open && file.FileHandle != before.FileHandle)
        EXPECT_EQ(host::FindHandle(before.FileHandle), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Table, FileVariableTransition, testing::ValuesIn(transitions),
                         testnames::ByCaseName());

TEST_F(FileVariableOnDrive, BindingAnOpenVariableForgetsItsHandleWithoutClosingIt) {
    FileVariable file{};
    BindName(file, "DATA.BIN");
    OpenFile(file, 16);
    // Saved first, because the second BindName sets the field to 0 and the variable then no longer
    // knows the number.
    uint16_t handle = file.FileHandle;
    BindName(file, "OTHER.BIN");
    EXPECT_EQ(file.OpenState, FileState::Closed);
    EXPECT_EQ(file.FileHandle, 0);
    EXPECT_EQ(file.RecordSize, 0);
    // The host's table still has the entry. A caller who binds again without closing keeps one of
    // the fifteen file handles occupied.
    EXPECT_NE(host::FindHandle(handle), nullptr);
}

// ---- names ----------------------------------------------------------------------------------------

TEST(BindName, KeepsAtMost79CharactersAndStopsAtAZero) {
    FileVariable file{};
    // One character over the limit: 80 go in and 79 come out, followed by the closing zero.
    std::string long80(80, 'N');
    BindName(file, Text(long80));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(file.BoundName)), std::string(79, 'N'));
    // Exactly 79 must fit uncut. The other letter proves that the name was replaced.
    BindName(file, Text(std::string(79, 'M')));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(file.BoundName)), std::string(79, 'M'));
    // The explicit length 5 carries the zero into the string; without it the constructor would
    // stop at "AB" by itself. The earlier M's must not show behind the shorter name.
    BindName(file, Text(std::string("AB\0CD", 5)));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(file.BoundName)), "AB");
    EXPECT_EQ(file.OpenState, FileState::Closed);
}

TEST_F(FileVariableOnDrive, NameIsResolvedInTheCurrentDirectoryOfEachOperation) {
    mkdir(Path("SUB").c_str(), 0755);
    FileVariable file{};
    BindName(file, "new.dat");
    // The change comes after binding and before creating. Had BindName fixed the directory, the
    // file would land in the root instead of in SUB.
    ChangeDirectory("SUB");
    CreateFile(file, 1);
    CloseFile(file);
    // One check covers both calls, since an error from CreateFile would still be pending after
    // CloseFile.
    ASSERT_EQ(IoError, 0);
    EXPECT_TRUE(Exists(Path("SUB/NEW.DAT"))) << "created in capitals where the directory was current";
}

TEST_F(FileVariableOnDrive, EmptyNameTakesTheStandardHandlesWithoutTouchingTheDisk) {
    FileVariable file{};
    // With an empty name OpenFile yields handle 0 and CreateFile handle 1, the standard input and
    // output.
    BindName(file, "");
    OpenFile(file, 1);
    EXPECT_EQ(file.OpenState, FileState::Open);
    EXPECT_EQ(file.FileHandle, 0);
    CloseFile(file);
    CreateFile(file, 1);
    EXPECT_EQ(file.FileHandle, 1);
    CloseFile(file);
    EXPECT_EQ(file.OpenState, FileState::Closed);
    EXPECT_EQ(IoError, 0);
    // CloseFile changes only the variable here. A real close of handle 1 would free its number for
    // the next file.
    EXPECT_NE(host::FindHandle(0), nullptr);
    EXPECT_NE(host::FindHandle(1), nullptr);
}

// ---- contents -------------------------------------------------------------------------------------

TEST_F(FileVariableOnDrive, CreateEmptiesAnExistingFileAndOpenKeepsItsContents) {
    FileVariable file{};
    BindName(file, "DATA.BIN");
    // Opening is tested before creating, because creating destroys the contents that opening has
    // to preserve.
    OpenFile(file, 1);
    CloseFile(file);
    EXPECT_EQ(ReadFile(Path("DATA.BIN")), "0123456789");
    CreateFile(file, 1);
    EXPECT_EQ(file.OpenState, FileState::Open);
    // Read while the variable is still open: the file is emptied by the creation, not by the
    // close.
    EXPECT_EQ(ReadFile(Path("DATA.BIN")), "");
    EXPECT_EQ(IoError, 0);
}

TEST_F(FileVariableOnDrive, ReopeningAnOpenVariableStartsAtTheStartOfTheFile) {
    FileVariable file{};
    BindName(file, "DATA.BIN");
    OpenFile(file, 1);
    WriteBlocks(file, "ab", 2);
    // The second opening goes back to position 0 and changes the record size to 2, so two records
    // are the four bytes "XYZW" over "ab23". Writing on from the old position would give
    // "abXYZW6789".
    OpenFile(file, 2);
    WriteBlocks(file, "XYZW", 2);
    CloseFile(file);
    EXPECT_EQ(IoError, 0);
    EXPECT_EQ(ReadFile(Path("DATA.BIN")), "XYZW456789");
}

TEST_F(FileVariableOnDrive, WritesCountTimesRecordSizeBytesFromTheFirstByte) {
    const char sentence[] = "Dit is tekst voor in het bestand.";
    FileVariable file{};
    BindName(file, "BESTAND.DAT");
    CreateFile(file, 1);
    // The sentence has 33 characters, so 33 records of one byte leave out the closing zero.
    WriteBlocks(file, sentence, 33);
    // A value that cannot be the result, so that the 0 below must have been stored by the call.
    uint16_t written = 99;
    WriteBlocks(file, sentence, 0, written); // nothing, and the file is not cut at the position
    EXPECT_EQ(written, 0);
    CloseFile(file);
    EXPECT_EQ(IoError, 0);
    EXPECT_EQ(ReadFile(Path("BESTAND.DAT")), sentence);

    OpenFile(file, 4);
    WriteBlocks(file, "abcdefgh", 2, written);
    // The count is in records, not bytes: two records of 4 make 8 bytes.
    EXPECT_EQ(written, 2);
    // At position 8 of 33 a cut would show. A DOS write of no bytes ends the file at the position,
    // so WriteBlocks must not let a count of 0 have that effect.
    WriteBlocks(file, "abcdefgh", 0);
    CloseFile(file);
    EXPECT_EQ(IoError, 0);
    // The first 8 bytes are new and the other 25 are those of the old sentence.
    EXPECT_EQ(ReadFile(Path("BESTAND.DAT")), std::string("abcdefgh") + (sentence + 8));
}

// A file system that takes only part of a write: a small tmpfs where one can be mounted, else a
// file-size limit (with its signal ignored, so that the write comes back short).
class ShortWrite : public ScratchDrive {
  protected:
    void SetUp() override {
        ScratchDrive::SetUp();
        // Mounting needs privileges. Where it is refused, the file-size limit below gives the same
        // 16 KiB bound.
        mounted_ = mount("tmpfs", root.c_str(), "tmpfs", 0, "size=16k") == 0;
        if (mounted_) {
            host::MapDrive(DriveC, root.c_str()); // the drive's directory is opened once: the tmpfs's
        } else {
            getrlimit(RLIMIT_FSIZE, &saved_);
            struct rlimit limit = saved_;
            // Only the soft limit is lowered. The hard one stays, so an unprivileged process can
            // raise the soft limit again in TearDown.
            limit.rlim_cur = 16384;
            ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
            // The signal's default action would end the test process on a write past the limit.
            previous_ = signal(SIGXFSZ, SIG_IGN);
        }
    }
    void TearDown() override {
        // Handles go first, because a file still open on the tmpfs would make umount fail as busy.
        host::ResetHandles();
        if (mounted_) {
            host::MapDrive(DriveC, nullptr); // its open directory would keep the tmpfs busy
            umount(root.c_str());
        } else {
            setrlimit(RLIMIT_FSIZE, &saved_);
            signal(SIGXFSZ, previous_);
        }
        ScratchDrive::TearDown();
    }

    static constexpr uint16_t recordSize = 100;
    // The product 30000 also stays within 16 bits.
    static constexpr uint16_t records = 300; // 30000 bytes, more than 16 KiB
    uint8_t data_[recordSize * records] = {};

  private:
    // Tells TearDown which of the two set-ups to undo; saved_ and previous_ hold something to
    // restore only when this is false.
    bool mounted_ = false;
    struct rlimit saved_ {};
    void (*previous_)(int) = SIG_DFL;
};

TEST_F(ShortWrite, WithoutAWrittenCountIsError101AndKeepsTheBytesWritten) {
    FileVariable file{};
    BindName(file, "FULL.DAT");
    CreateFile(file, recordSize);
    // The overload without a count has no other way to tell of a short write, so it sets IoError
    // to 101. The variable stays open and what was written remains.
    WriteBlocks(file, data_, records);
    EXPECT_EQ(IoError, 101);
    EXPECT_EQ(file.OpenState, FileState::Open);
    // A missing file counts as 0 bytes and fails the next check.
    size_t kept = ReadFile(Path("FULL.DAT")).value_or("").size();
    EXPECT_GT(kept, 0u);
    EXPECT_LT(kept, sizeof data_);
}

TEST_F(ShortWrite, WithAWrittenCountGivesTheWholeRecordsAndNoError) {
    FileVariable file{};
    BindName(file, "FULL.DAT");
    CreateFile(file, recordSize);
    uint16_t written = 0;
    WriteBlocks(file, data_, records, written);
    EXPECT_EQ(IoError, 0);
    size_t kept = ReadFile(Path("FULL.DAT")).value_or("").size();
    // With 16384 bytes kept, 163 records are whole and 84 bytes of the next remain; written must
    // be 163.
    EXPECT_EQ(written, kept / recordSize);
    EXPECT_NE(kept % recordSize, 0u) << "a record written in part does not count";
}

// ---- error numbers --------------------------------------------------------------------------------

TEST_F(FileVariableOnDrive, ReportsTheMsDosErrorNumbers) {
    FileVariable file{};
    BindName(file, "MISSING.DAT");
    OpenFile(file, 1);
    EXPECT_EQ(IoError, 2) << "file not found";

    BindName(file, "NODIR\\X.DAT");
    OpenFile(file, 1);
    EXPECT_EQ(IoError, 3) << "path not found";

    // The mode is a global that later openings also use, so it goes back to 2 straight after the
    // call.
    OpenAccessMode = 3;
    BindName(file, "DATA.BIN");
    OpenFile(file, 1);
    OpenAccessMode = 2;
    EXPECT_EQ(IoError, 12) << "invalid access code";
    EXPECT_EQ(file.OpenState, FileState::Closed);

    WriteFile(Path("OTHER.BIN"), "");
    BindName(file, "DATA.BIN");
    RenameFile(file, "OTHER.BIN");
    EXPECT_EQ(IoError, 5) << "the new name exists";
    // A refused rename must leave the bound name alone, or the variable would point at the other
    // file.
    EXPECT_STREQ(reinterpret_cast<char*>(file.BoundName), "DATA.BIN");

    ScratchDirectory d;
    // A second directory as drive D makes the new name lie on another drive, which a rename cannot
    // cross.
    host::MapDrive(DriveD, d.path().c_str());
    RenameFile(file, "D:\\DATA.BIN");
    EXPECT_EQ(IoError, 17) << "not the same device";
    EXPECT_EQ(ReadFile(Path("DATA.BIN")), "0123456789");
}

TEST_F(FileVariableOnDrive, FifteenFilesTakeTheLastHandlesAndASixteenthGetsError4) {
    FileVariable files[16] = {};
    for (int i = 0; i < 16; ++i) {
        BindName(files[i], "DATA.BIN");
        OpenFile(files[i], 1);
    }
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(files[i].FileHandle, 5 + i);
    EXPECT_EQ(IoError, 4);
    EXPECT_EQ(files[15].OpenState, FileState::Closed);

    CloseFile(files[3]);
    // The failed opening left the variable bound, so it needs no new BindName. files[3] had 5 + 3
    // = 8, now the lowest free number.
    OpenFile(files[15], 1);
    EXPECT_EQ(files[15].FileHandle, 8) << "the freed number is given out again";
}

TEST_F(FileVariableOnDrive, APendingErrorStaysThroughLaterSuccesses) {
    // Stands for an error the program has not looked at yet. Successful calls must not hide it;
    // clearing it is up to the caller.
    IoError = 2;
    FileVariable file{};
    BindName(file, "DATA.BIN");
    OpenFile(file, 1);
    WriteBlocks(file, "x", 1);
    CloseFile(file);
    EXPECT_EQ(IoError, 2);
}

// ---- renaming, erasing and attributes of an open file ---------------------------------------------

TEST_F(FileVariableOnDrive, RenameAttributesAndEraseActOnTheOpenFileUnderItsBoundName) {
    REQUIRE_EXTENDED_ATTRIBUTES();
    FileVariable file{};
    BindName(file, "DATA.BIN");
    OpenFile(file, 128);
    const uint16_t handle = file.FileHandle;

    RenameFile(file, "bestand.txt");
    EXPECT_EQ(IoError, 0);
    // The variable keeps the new name as given, while the file on disk gets it in capitals. The
    // attribute and erase calls below find the file by this name.
    EXPECT_STREQ(reinterpret_cast<char*>(file.BoundName), "bestand.txt");
    EXPECT_FALSE(Exists(Path("DATA.BIN")));
    EXPECT_EQ(ReadFile(Path("BESTAND.TXT")), "0123456789");

    uint16_t attributes = 0;
    ApplyAttributes(file, Hidden);
    EXPECT_EQ(LastDosError, 0);
    ReadAttributes(file, attributes);
    EXPECT_EQ(LastDosError, 0);
    EXPECT_EQ(attributes, Hidden) << "the word replaces every bit";

    EraseFile(file);
    EXPECT_EQ(IoError, 0);
    EXPECT_FALSE(Exists(Path("BESTAND.TXT")));

    EXPECT_EQ(file.OpenState, FileState::Open);
    EXPECT_EQ(file.FileHandle, handle);
    EXPECT_EQ(file.RecordSize, 128);
    // One full record of 128 bytes, as the variable's record size demands.
    const uint8_t record[128] = {'x'};
    uint16_t written = 0;
    WriteBlocks(file, record, 1, written);
    EXPECT_EQ(written, 1) << "the handle still writes to the erased file";
    EXPECT_EQ(IoError, 0);
}

TEST_F(FileVariableOnDrive, AttributeOperationsReportInLastDosErrorOnly) {
    FileVariable file{};
    BindName(file, "MISSING.DAT");
    // Preset to all ones, so that the 0 expected after the failure must have been written by
    // ReadAttributes.
    uint16_t attributes = 0xFFFF;
    ReadAttributes(file, attributes);
    EXPECT_EQ(attributes, 0);
    EXPECT_EQ(LastDosError, 2);
    ApplyAttributes(file, Hidden);
    EXPECT_EQ(LastDosError, 2);
    EXPECT_EQ(IoError, 0);
}

TEST_F(FileVariableOnDrive, ReadOnlyFileIsRefusedForWritingCreatingAndErasingAlsoToRoot) {
    REQUIRE_EXTENDED_ATTRIBUTES();
    FileVariable file{};
    BindName(file, "DATA.BIN");
    // The refusals have to come from this DOS attribute, since root passes the host's permission
    // bits.
    ApplyAttributes(file, ReadOnly);
    ASSERT_EQ(LastDosError, 0);

    const std::pair<const char*, Event> refused[] = {{"open", Open}, {"create", Create}, {"erase", Erase}};
    for (const auto& [name, event] : refused) {
        // Without this the 5 left by the first refusal would make the later ones pass whatever
        // they did.
        IoError = 0;
        event(file, root);
        EXPECT_EQ(IoError, 5) << name;
    }
    EXPECT_EQ(file.OpenState, FileState::Closed);
    EXPECT_EQ(ReadFile(Path("DATA.BIN")), "0123456789");

    IoError = 0;
    // Mode 0 asks for reading only, which the attribute permits; the usual 2 is put back before
    // the check.
    OpenAccessMode = 0;
    OpenFile(file, 128);
    OpenAccessMode = 2;
    EXPECT_EQ(IoError, 0) << "reading alone is allowed";
}

} // namespace
