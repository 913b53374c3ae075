// Get and set the attributes of a file or directory by name: 4300h and 4301h.
#include <errno.h>
#include <sys/stat.h>

#include "dosdiensten/host/attributes.h"
#include "dosdiensten/host/dos_error.h"
#include "dosdiensten/host/host_path.h"
#include "dosdiensten/msdos.h"

namespace msdos {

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

} // namespace msdos
