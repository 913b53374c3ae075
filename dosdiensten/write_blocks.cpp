#include "dosdiensten/console.h"
#include "dosdiensten/file_steps.h"
#include "dosdiensten/files.h"
#include "dosdiensten/msdos.h"

namespace {

// The number of whole records written, or an MS-DOS error. One MS-DOS write carries the whole
// transfer; only a transfer beyond the 16-bit byte count is cut into pieces of whole records.
msdos::Result<uint16_t> WriteRecords(const FileVariable& file, const uint8_t* data, uint16_t count) {
    if (count == 0 || file.RecordSize == 0)
        return {count, msdos::kNoError}; // nothing to write: a write of 0 bytes would cut the file short
    const uint16_t perWrite = static_cast<uint16_t>(0xFFFFu / file.RecordSize);
    uint16_t written = 0;
    while (written < count) {
        uint16_t records = count - written < perWrite ? count - written : perWrite;
        uint16_t bytes = static_cast<uint16_t>(records * file.RecordSize);
        msdos::Result<uint16_t> done = msdos::WriteHandle(file.FileHandle, data, bytes);
        if (!done.Ok())
            return {0, done.error};
        written += done.value / file.RecordSize;
        if (done.value != bytes)
            break;
        data += bytes;
    }
    return {written, msdos::kNoError};
}

bool WriteCounted(FileVariable& file, const void* buffer, uint16_t count, uint16_t& written) {
    written = 0;
    if (file.OpenState != FileState::Open) {
        IoError = msdos::kFileNotOpen;
        return false;
    }
    msdos::Result<uint16_t> done = WriteRecords(file, static_cast<const uint8_t*>(buffer), count);
    if (KeepIoError(done))
        return false;
    written = done.value;
    return true;
}

} // namespace

void WriteBlocks(FileVariable& file, const void* buffer, uint16_t count, uint16_t& written) {
    WriteCounted(file, buffer, count, written);
}

void WriteBlocks(FileVariable& file, const void* buffer, uint16_t count) {
    uint16_t written;
    if (WriteCounted(file, buffer, count, written) && written != count)
        IoError = msdos::kDiskWriteError;
}
