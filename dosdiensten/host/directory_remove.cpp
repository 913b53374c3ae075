/*
 * Removes the directory a DOS path names. The path is resolved once, then checks run from
 * existence to attributes, and the first that fails decides the error; the host is asked to remove
 * only after all pass.
 */
#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include "dosdiensten/host/attributes.h"
#include "dosdiensten/host/dos_error.h"
#include "dosdiensten/host/drives.h"
#include "dosdiensten/host/host_path.h"
#include "dosdiensten/msdos.h"
#include "dosdiensten/search.h"

namespace msdos {

Status RemoveDirectory(const char* path) {
    Result<host::ResolvedPath> resolvedDirectory = host::ResolvePath(path);
    if (!resolvedDirectory.Ok())
        return {resolvedDirectory.error};
    const host::ResolvedPath& directory = resolvedDirectory.value;
    struct stat entry;
    if (!directory.exists || stat(directory.hostPath, &entry) != 0 || !S_ISDIR(entry.st_mode))
        return {kPathNotFound};
    // Comes before the root test, so a root that is a current directory reports
    // kIsCurrentDirectory, not kAccessDenied.
    if (host::IsCurrentDirectoryOfAnyDrive(directory.hostPath))
        return {kIsCurrentDirectory};
    if (directory.isRoot)
        return {kAccessDenied};
    Result<uint8_t> attributes = host::ReadDosAttributes(directory.hostPath);
    if (!attributes.Ok())
        return {attributes.error};
    // rmdir goes by the parent's permissions, not the directory's own mode, so ReadOnly has to be
    // refused here.
    if ((attributes.value & ReadOnly) != 0)
        return {kAccessDenied};
    if (rmdir(directory.hostPath) != 0)
        return {host::DosErrorFromHost(errno, kRemoveDirectory, host::Missing::Path)};
    return {kNoError};
}

} // namespace msdos
