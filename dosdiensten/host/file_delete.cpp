#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include "dosdiensten/host/attributes.h"
#include "dosdiensten/host/dos_error.h"
#include "dosdiensten/host/host_path.h"
#include "dosdiensten/msdos.h"
#include "dosdiensten/search.h"

namespace msdos {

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

} // namespace msdos
