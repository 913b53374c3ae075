#include <errno.h>
#include <sys/stat.h>

#include "dosdiensten/host/dos_error.h"
#include "dosdiensten/host/host_path.h"
#include "dosdiensten/msdos.h"

namespace msdos {

// The new directory takes its DOS name in capitals: "C:\Test " makes TEST.
Status MakeDirectory(const char* path) {
    Result<host::ResolvedPath> resolvedDirectory = host::ResolvePath(path);
    if (!resolvedDirectory.Ok())
        return {resolvedDirectory.error};
    const host::ResolvedPath& directory = resolvedDirectory.value;
    if (directory.exists || directory.isRoot)
        return {kAccessDenied};
    if (mkdir(directory.hostPath, 0777) != 0)
        return {host::DosErrorFromHost(errno, kMakeDirectory, host::Missing::Path)};
    return {kNoError};
}

} // namespace msdos
