#include <errno.h>
#include <fcntl.h>
#include <stdio.h>

#include "dosdiensten/host/dos_error.h"
#include "dosdiensten/host/host_path.h"
#include "dosdiensten/msdos.h"

namespace msdos {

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

} // namespace msdos
