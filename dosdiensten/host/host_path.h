#pragma once

// A DOS path resolved to the host entry it stands for, on its drive's host directory.

#include <limits.h>
#include <stdint.h>

#include "dosdiensten/msdos.h"

namespace host {

struct ResolvedPath {
    char hostPath[PATH_MAX]; // absolute; the real host name of every existing component
    uint8_t drive;           // 0 = A:
    bool exists;             // the last component is there
    bool isRoot;             // the path names the drive's root
};

// Every directory on the way must exist (kPathNotFound when one does not). The last component may
// be missing: then exists is false and hostPath ends in its DOS name, cut to 8.3, in capitals, as a
// new entry is created. A drive letter that names no drive gives kInvalidDrive, a drive whose host
// directory is missing kDriveNotReady. Nothing resolves outside the drive's host directory.
msdos::Result<ResolvedPath> ResolvePath(const char* dosPath);

} // namespace host
