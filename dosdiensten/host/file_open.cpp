#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "dosdiensten/host/attributes.h"
#include "dosdiensten/host/dos_error.h"
#include "dosdiensten/host/handles.h"
#include "dosdiensten/host/host_path.h"
#include "dosdiensten/host/host_signals.h"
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

namespace msdos {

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

} // namespace msdos
