#include <errno.h>
#include <sys/types.h>
#include <unistd.h>

#include "dosdiensten/host/dos_error.h"
#include "dosdiensten/host/handles.h"
#include "dosdiensten/msdos.h"

namespace msdos {

Result<uint16_t> WriteHandle(uint16_t number, const void* data, uint16_t count) {
    const host::Handle* handle = host::FindHandle(number);
    if (handle == nullptr)
        return {0, kInvalidHandle};
    if (handle->access == kReadAccess)
        return {0, kAccessDenied};
    if (handle->kind == host::HandleKind::NoDevice)
        return {count, kNoError};

    if (count == 0) {
        // A write of no bytes sets the end of the file at the current position.
        off_t position = lseek(handle->descriptor, 0, SEEK_CUR);
        if (position >= 0 && ftruncate(handle->descriptor, position) != 0)
            return {0, host::DosErrorFromHost(errno, kWriteHandle, host::Missing::File)};
        return {0, kNoError};
    }

    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    uint16_t written = 0;
    while (written < count) {
        ssize_t done = write(handle->descriptor, bytes + written, count - written);
        if (done > 0) {
            written += static_cast<uint16_t>(done);
            continue;
        }
        if (done < 0 && errno == EINTR)
            continue;
        // A full disk or a file-size limit is a short write, as a full disk is to DOS; so is any
        // failure after the first bytes are written, which stay in the file.
        if (done == 0 || written > 0 || errno == ENOSPC || errno == EFBIG || errno == EDQUOT)
            break;
        return {0, host::DosErrorFromHost(errno, kWriteHandle, host::Missing::File)};
    }
    return {written, kNoError};
}

} // namespace msdos
