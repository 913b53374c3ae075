// The file functions: 3Ch, 3Dh (ReadOnly kept by the layer), 40h, 41h, 56h, 4300h and 4301h.
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include "dosdiensten/host/attributes.h"
#include "dosdiensten/host/dos_error.h"
#include "dosdiensten/host/handles.h"
#include "dosdiensten/host/host_path.h"
#include "dosdiensten/host/msdos_untraced.h"
#include "dosdiensten/msdos.h"
#include "dosdiensten/search.h"

namespace {

bool IsDirectory(const char* hostPath) {
    struct stat entry;
    return stat(hostPath, &entry) == 0 && S_ISDIR(entry.st_mode);
}

// ReadOnly is the layer's to keep: the host lets root write whatever the mode bits say.
msdos::Status MayWrite(const char* hostPath) {
    msdos::Result<uint8_t> attributes = host::ReadDosAttributes(hostPath);
    if (!attributes.Ok())
        return {attributes.error};
    return {(attributes.value & ReadOnly) != 0 ? msdos::kAccessDenied : msdos::kNoError};
}

msdos::Result<uint16_t> OpenHost(const char* hostPath, int flags, uint8_t access, uint16_t function) {
    int descriptor;
    do
        descriptor = open(hostPath, flags | O_CLOEXEC, 0666);
    while (descriptor < 0 && errno == EINTR);
    // Above 0, 1 and 2 even when the process started with one of them closed: the file must not
    // stand in for standard input or output (the stop message would be written into it).
    if (descriptor >= 0)
        descriptor = host::AboveStandardHandles(descriptor);
    if (descriptor < 0)
        return {0, host::DosErrorFromHost(errno, function, host::Missing::File)};
    return host::TakeHandle(descriptor, access);
}

} // namespace

namespace msdos::untraced {

Result<uint16_t> CreateFile(const char* name, uint16_t attributes) {
    Result<host::ResolvedPath> resolvedFile = host::ResolvePath(name);
    if (!resolvedFile.Ok())
        return {0, resolvedFile.error};
    const host::ResolvedPath& file = resolvedFile.value;
    if (file.exists) {
        if (file.isRoot || IsDirectory(file.hostPath))
            return {0, kAccessDenied};
        if (Status writable = MayWrite(file.hostPath); !writable.Ok())
            return {0, writable.error};
    }
    Result<uint16_t> created =
        OpenHost(file.hostPath, O_RDWR | O_CREAT | O_TRUNC, kReadWriteAccess, kCreateFile);
    if (created.Ok() && !file.exists && (attributes & (ReadOnly | Hidden | SystemFile)) != 0) {
        Status written = host::WriteDosAttributes(file.hostPath, static_cast<uint8_t>(attributes | Archive));
        if (!written.Ok()) {
            (void)CloseHandle(created.value);
            unlink(file.hostPath);
            return {0, written.error};
        }
    }
    return created;
}

Result<uint16_t> OpenFile(const char* name, uint8_t access) {
    // AL: the access code in bits 0-2, bit 3 reserved, the sharing mode (0-4) in bits 4-6.
    uint8_t mode = access & 0x07;
    uint8_t sharing = (access >> 4) & 0x07;
    if (mode > kReadWriteAccess || (access & 0x08) != 0 || sharing > 4)
        return {0, kInvalidAccessCode};
    Result<host::ResolvedPath> resolvedFile = host::ResolvePath(name);
    if (!resolvedFile.Ok())
        return {0, resolvedFile.error};
    const host::ResolvedPath& file = resolvedFile.value;
    if (!file.exists)
        return {0, kFileNotFound};
    if (file.isRoot || IsDirectory(file.hostPath))
        return {0, kAccessDenied};
    if (mode != kReadAccess)
        if (Status writable = MayWrite(file.hostPath); !writable.Ok())
            return {0, writable.error};
    static constexpr int flags[3] = {O_RDONLY, O_WRONLY, O_RDWR}; // by access code
    return OpenHost(file.hostPath, flags[mode], mode, kOpenFile);
}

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

// The entry goes also while a handle holds the file open: the handle keeps it until it is closed.
Status DeleteFile(const char* name) {
    Result<host::ResolvedPath> resolvedFile = host::ResolvePath(name);
    if (!resolvedFile.Ok())
        return {resolvedFile.error};
    const host::ResolvedPath& file = resolvedFile.value;
    if (!file.exists)
        return {kFileNotFound};
    struct stat entry;
    if (file.isRoot || (stat(file.hostPath, &entry) == 0 && S_ISDIR(entry.st_mode)))
        return {kAccessDenied};
    Result<uint8_t> attributes = host::ReadDosAttributes(file.hostPath);
    if (!attributes.Ok())
        return {attributes.error};
    if ((attributes.value & ReadOnly) != 0)
        return {kAccessDenied};
    if (unlink(file.hostPath) != 0)
        return {host::DosErrorFromHost(errno, kDeleteFile, host::Missing::File)};
    return {kNoError};
}

// An open file keeps its handle under the new name.
Status RenameFile(const char* from, const char* to) {
    Result<host::ResolvedPath> resolvedSource = host::ResolvePath(from);
    if (!resolvedSource.Ok())
        return {resolvedSource.error};
    const host::ResolvedPath& source = resolvedSource.value;
    if (!source.exists)
        return {kFileNotFound};
    if (source.isRoot)
        return {kAccessDenied};
    Result<host::ResolvedPath> resolvedTarget = host::ResolvePath(to);
    if (!resolvedTarget.Ok())
        return {resolvedTarget.error};
    const host::ResolvedPath& target = resolvedTarget.value;
    if (target.drive != source.drive)
        return {kNotSameDevice};
    if (target.exists || target.isRoot)
        return {kAccessDenied};
    // No replacing, even of an entry that appears between the look and the renaming.
    // A file system that cannot promise that still gets the plain renaming after the look above.
    int renamed = renameat2(AT_FDCWD, source.hostPath, AT_FDCWD, target.hostPath, RENAME_NOREPLACE);
    if (renamed != 0 && errno == EINVAL)
        renamed = rename(source.hostPath, target.hostPath);
    if (renamed != 0)
        return {errno == EEXIST ? kAccessDenied
                                : host::DosErrorFromHost(errno, kRenameFile, host::Missing::File)};
    return {kNoError};
}

Result<uint16_t> GetAttributes(const char* name) {
    Result<host::ResolvedPath> resolvedFile = host::ResolvePath(name);
    if (!resolvedFile.Ok())
        return {0, resolvedFile.error};
    const host::ResolvedPath& resolved = resolvedFile.value;
    if (!resolved.exists)
        return {0, kFileNotFound};
    struct stat status;
    if (stat(resolved.hostPath, &status) != 0)
        return {0, host::DosErrorFromHost(errno, kGetAttributes, host::Missing::File)};
    if (resolved.isRoot)
        return {Directory, kNoError};
    Result<uint8_t> read = host::ReadDosAttributes(resolved.hostPath, status.st_mode);
    return {read.value, read.error};
}

Status SetAttributes(const char* name, uint16_t attributes) {
    Result<host::ResolvedPath> resolvedFile = host::ResolvePath(name);
    if (!resolvedFile.Ok())
        return {resolvedFile.error};
    const host::ResolvedPath& resolved = resolvedFile.value;
    if (!resolved.exists)
        return {kFileNotFound};
    // Only ReadOnly, Hidden, SystemFile and Archive can be set; the root has no entry to keep them.
    constexpr uint16_t kSettable = ReadOnly | Hidden | SystemFile | Archive;
    if ((attributes & ~kSettable) != 0 || resolved.isRoot)
        return {kAccessDenied};
    return host::WriteDosAttributes(resolved.hostPath, static_cast<uint8_t>(attributes));
}

} // namespace msdos::untraced
