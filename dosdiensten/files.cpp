/*
 * Carries out the operations on file variables through MS-DOS handle calls. BindName comes first;
 * opening then gives the variable the handle and record size that transfers, seeks and size
 * queries use until it is closed. Block reads and writes share one transfer loop, and record
 * numbers are turned into byte offsets and back here. Failures go to IoError, those of the
 * attribute operations to LastDosError. Rename, erase and the attribute operations work by the
 * bound name and need no open file.
 */
#include "dosdiensten/files.h"

#include "dosdiensten/console_errors.h"
#include "dosdiensten/msdos.h"
#include "dosdiensten/search.h" // LastDosError, which the attribute operations set

// Read at each OpenFile, so a change affects later opens only; CreateFile does not use it.
uint8_t OpenAccessMode = msdos::kReadWriteAccess;

namespace {

// At most PathLength characters of the name, ending earlier at a zero, then a zero byte.
void FormBoundName(TextView name, uint8_t (&destination)[msdos::kPathBufferSize]) {
    uint16_t length = 0;
    // Both bounds are tested before name[length] is read. The length stops at 79 at the latest,
    // which leaves the last of the 80 bytes for the zero.
    while (length < PathLength && length < name.length && name[length] != 0) {
        destination[length] = name[length];
        ++length;
    }
    destination[length] = 0;
}

const char* BoundNameText(const FileVariable& file) {
    return reinterpret_cast<const char*>(file.BoundName);
}

// Closes an open variable as CloseFile does: the handles 0-4 stay open; the state is closed even
// when MS-DOS reports a failure, which goes into IoError.
void CloseOpenVariable(FileVariable& file) {
    if (file.FileHandle > 4)
        KeepIoError(msdos::CloseHandle(file.FileHandle));
    file.OpenState = FileState::Closed;
}

enum class Opening : uint8_t { Create, Open };

// The handle, record size and open state are stored only once a handle is there, so a failed open
// leaves the variable closed.
void OpenVariable(FileVariable& file, uint16_t recordSize, Opening opening) {
    if (file.OpenState == FileState::Open) {
        CloseOpenVariable(file);
    } else if (file.OpenState != FileState::Closed) {
        // Reached with any state value other than Open or Closed, such as the 0 of a zeroed
        // variable.
        IoError = msdos::kFileNotBound;
        return;
    }

    uint16_t handle;
    // An empty name takes a standard handle without asking MS-DOS; CloseOpenVariable later leaves
    // such a handle open.
    if (file.BoundName[0] == 0) {
        handle = opening == Opening::Open ? 0 : 1; // standard input, standard output
    } else {
        msdos::Result<uint16_t> opened = opening == Opening::Open
                                             ? msdos::OpenFile(BoundNameText(file), OpenAccessMode)
                                             : msdos::CreateFile(BoundNameText(file), 0);
        if (KeepIoError(opened))
            return;
        handle = opened.Value();
    }
    file.OpenState = FileState::Open;
    file.FileHandle = handle;
    file.RecordSize = recordSize;
}

// The number of whole records moved by the MS-DOS read or write `call`, or its error. One MS-DOS call
// carries the whole transfer; only a transfer beyond the 16-bit byte count is cut into pieces of
// whole records.
template <class Byte, class Call>
msdos::Result<uint16_t> TransferRecords(const FileVariable& file, Byte* data, uint16_t count, Call call) {
    // Answering count instead of 0 keeps the callers from taking this for a short transfer, and
    // the divisions below never see a record size of 0.
    if (count == 0 || file.RecordSize == 0)
        return count; // nothing to move: a write of 0 bytes would cut the file short
    // The most whole records whose bytes fit 16 bits. With 128-byte records that is 65535 / 128 =
    // 511, so 1000 records go as 511 (65408 bytes) and then 489 (62592 bytes).
    const uint16_t perCall = static_cast<uint16_t>(0xFFFFu / file.RecordSize);
    uint16_t moved = 0;
    while (moved < count) {
        uint16_t records = count - moved < perCall ? count - moved : perCall;
        uint16_t bytes = static_cast<uint16_t>(records * file.RecordSize);
        msdos::Result<uint16_t> done = call(file.FileHandle, data, bytes);
        // An error in a later piece replaces the count of the earlier ones; the caller then
        // reports 0 records.
        if (!done.Ok())
            return done.PassOn();
        // The division drops a record moved in part: 300 bytes at 128 a record count as 2.
        moved += done.Value() / file.RecordSize;
        // Fewer bytes than asked end the transfer, since data would no longer stand at the right
        // place for another piece.
        if (done.Value() != bytes)
            break;
        data += bytes;
    }
    return moved;
}

// The variable must be open: 103 otherwise.
bool KeepNotOpen(const FileVariable& file) {
    if (file.OpenState == FileState::Open)
        return false;
    IoError = msdos::kFileNotOpen;
    return true;
}

bool WriteCounted(FileVariable& file, const void* buffer, uint16_t count, uint16_t& written) {
    // Set first, so that each failing return leaves the count at 0. True is returned only when the
    // transfer had no error, though it may be short.
    written = 0;
    if (file.OpenState != FileState::Open) {
        IoError = msdos::kFileNotOpen;
        return false;
    }
    msdos::Result<uint16_t> done =
        TransferRecords(file, static_cast<const uint8_t*>(buffer), count,
                        [](uint16_t handle, const uint8_t* data, uint16_t bytes) {
                            return msdos::WriteHandle(handle, data, bytes);
                        });
    if (KeepIoError(done))
        return false;
    written = done.Value();
    return true;
}

bool ReadCounted(FileVariable& file, void* buffer, uint16_t count, uint16_t& read) {
    read = 0;
    if (KeepNotOpen(file))
        return false;
    msdos::Result<uint16_t> done = TransferRecords(file, static_cast<uint8_t*>(buffer), count, [](uint16_t handle, uint8_t* data, uint16_t bytes) {
        return msdos::ReadHandle(handle, data, bytes);
    });
    if (KeepIoError(done))
        return false;
    read = done.Value();
    return true;
}

// The file's byte position, moved as 42h moves it; 0 after a failure, which goes into IoError.
uint32_t MovePosition(const FileVariable& file, uint8_t origin, uint32_t offset) {
    msdos::Result<uint32_t> moved = msdos::MovePointer(file.FileHandle, origin, offset);
    return KeepIoError(moved) ? 0 : moved.Value();
}

uint32_t WholeRecords(const FileVariable& file, uint32_t bytes) {
    // The test keeps a variable opened with record size 0 from dividing by zero.
    return file.RecordSize == 0 ? 0 : bytes / file.RecordSize;
}

} // namespace

void BindName(FileVariable& file, TextView name) {
    auto* bytes = reinterpret_cast<uint8_t*>(&file);
    // Clearing the whole variable comes before the state and name are set, as it would wipe them
    // afterwards.
    for (size_t i = 0; i < sizeof file; ++i)
        bytes[i] = 0;
    file.OpenState = FileState::Closed;
    FormBoundName(name, file.BoundName);
}

void CreateFile(FileVariable& file, uint16_t recordSize) {
    OpenVariable(file, recordSize, Opening::Create);
}

void OpenFile(FileVariable& file, uint16_t recordSize) {
    OpenVariable(file, recordSize, Opening::Open);
}

void WriteBlocks(FileVariable& file, const void* buffer, uint16_t count, uint16_t& written) {
    WriteCounted(file, buffer, count, written);
}

void WriteBlocks(FileVariable& file, const void* buffer, uint16_t count) {
    uint16_t written;
    // The count is compared only after a transfer without error, so 101 never replaces the number
    // MS-DOS gave.
    if (WriteCounted(file, buffer, count, written) && written != count)
        IoError = msdos::kDiskWriteError;
}

void ReadBlocks(FileVariable& file, void* buffer, uint16_t count, uint16_t& read) {
    ReadCounted(file, buffer, count, read);
}

void ReadBlocks(FileVariable& file, void* buffer, uint16_t count) {
    uint16_t read;
    if (ReadCounted(file, buffer, count, read) && read != count)
        IoError = msdos::kDiskReadError;
}

void SeekRecord(FileVariable& file, uint32_t record) {
    if (KeepNotOpen(file))
        return;
    // Dividing the limit avoids a product that wraps. With 128-byte records the last record
    // allowed is 33554431, at byte 4294967168; the next would start at 2 to the 32nd and wrap to
    // 0.
    if (file.RecordSize != 0 && record > 0xFFFFFFFFu / file.RecordSize) {
        IoError = msdos::kRangeError;
        return;
    }
    MovePosition(file, msdos::kFromStart, record * file.RecordSize);
}

uint32_t FilePosition(FileVariable& file) {
    if (KeepNotOpen(file))
        return 0;
    // An offset of 0 from the current position moves nothing and only returns it. After a failure
    // the 0 passes through as the result.
    return WholeRecords(file, MovePosition(file, msdos::kFromCurrent, 0));
}

uint32_t FileLength(FileVariable& file) {
    if (KeepNotOpen(file))
        return 0;
    const uint16_t handle = file.FileHandle;
    // Kept in bytes, not records, so that a position inside a record is restored exactly. It must
    // be asked for before the move to the end.
    const msdos::Result<uint32_t> position = msdos::MovePointer(handle, msdos::kFromCurrent, 0);
    if (KeepIoError(position))
        return 0;
    const msdos::Result<uint32_t> end = msdos::MovePointer(handle, msdos::kFromEnd, 0);
    if (KeepIoError(end) || KeepIoError(msdos::MovePointer(handle, msdos::kFromStart, position.Value())))
        return 0;
    return WholeRecords(file, end.Value());
}

void TruncateFile(FileVariable& file) {
    if (KeepNotOpen(file))
        return;
    KeepIoError(msdos::WriteHandle(file.FileHandle, nullptr, 0)); // 40h with 0 bytes: the end is here
}

void GetFileTime(FileVariable& file, uint32_t& stamp) {
    stamp = 0;
    if (KeepNotOpen(file))
        return;
    msdos::Result<uint32_t> got = msdos::GetFileTime(file.FileHandle);
    if (!KeepIoError(got))
        stamp = got.Value();
}

void SetFileTime(FileVariable& file, uint32_t stamp) {
    if (KeepNotOpen(file))
        return;
    KeepIoError(msdos::SetFileTime(file.FileHandle, stamp));
}

void CloseFile(FileVariable& file) {
    if (file.OpenState != FileState::Open) {
        IoError = msdos::kFileNotOpen;
        return;
    }
    CloseOpenVariable(file);
}

void RenameFile(FileVariable& file, TextView newName) {
    // The new name is formed apart, because MS-DOS needs the old one in the same call and a failed
    // rename must keep it.
    uint8_t formed[msdos::kPathBufferSize];
    FormBoundName(newName, formed);
    msdos::Status renamed = msdos::RenameFile(BoundNameText(file), reinterpret_cast<const char*>(formed));
    if (KeepIoError(renamed))
        return;
    for (size_t i = 0; i < sizeof formed; ++i)
        file.BoundName[i] = formed[i];
}

void EraseFile(FileVariable& file) {
    KeepIoError(msdos::DeleteFile(BoundNameText(file)));
}

void ReadAttributes(FileVariable& file, uint16_t& attributes) {
    msdos::Result<uint16_t> read = msdos::GetAttributes(BoundNameText(file));
    attributes = read.Ok() ? read.Value() : 0;
    // Assigned on success too, so an earlier error does not linger as it does in IoError.
    LastDosError = read.Error();
}

void ApplyAttributes(FileVariable& file, uint16_t attributes) {
    LastDosError = msdos::SetAttributes(BoundNameText(file), attributes).Error();
}
