#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include "dosdiensten/host/attributes.h"
#include "dosdiensten/host/dos_error.h"
#include "dosdiensten/host/host_path.h"
#include "dosdiensten/msdos.h"
#include "dosdiensten/search.h"

namespace {

bool SameEntry(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether the directory is the current directory of any drive, as the layer keeps them.
bool IsCurrentDirectory(const struct stat& directory) {
    for (uint8_t drive = 0; drive < 26; ++drive) {
        char current[64];
        if (!msdos::GetCurrentDirectory(drive + 1, current).Ok())
            continue;
        char dosPath[68] = {static_cast<char>('A' + drive), ':', '\\'};
        for (int i = 0; i < 63 && current[i] != 0; ++i)
            dosPath[3 + i] = current[i];
        host::ResolvedPath resolved;
        struct stat entry;
        if (host::ResolvePath(dosPath, resolved) == 0 && resolved.exists &&
            stat(resolved.hostPath, &entry) == 0 && SameEntry(entry, directory))
            return true;
    }
    return false;
}

} // namespace

namespace msdos {

Status RemoveDirectory(const char* path) {
    host::ResolvedPath directory;
    if (uint16_t error = host::ResolvePath(path, directory))
        return {error};
    struct stat entry;
    if (!directory.exists || stat(directory.hostPath, &entry) != 0 || !S_ISDIR(entry.st_mode))
        return {3};
    if (IsCurrentDirectory(entry))
        return {16};
    if (directory.isRoot || (host::ReadDosAttributes(directory.hostPath) & ReadOnly) != 0)
        return {5};
    if (rmdir(directory.hostPath) != 0)
        return {host::DosErrorFromHost(errno, 0x3A, host::Missing::Path)};
    return {0};
}

} // namespace msdos
