#include <errno.h>
#include <fcntl.h>
#include <stdio.h>

#include "dosdiensten/host/dos_error.h"
#include "dosdiensten/host/host_path.h"
#include "dosdiensten/msdos.h"

namespace msdos {

// An open file keeps its handle under the new name.
Status RenameFile(const char* from, const char* to) {
    host::ResolvedPath source;
    if (uint16_t error = host::ResolvePath(from, source))
        return {error};
    if (!source.exists)
        return {kFileNotFound};
    if (source.isRoot)
        return {kAccessDenied};
    host::ResolvedPath target;
    if (uint16_t error = host::ResolvePath(to, target))
        return {error};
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
