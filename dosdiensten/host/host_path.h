#pragma once

// A DOS path resolved to the host entry it stands for, on its drive's host directory.

#include <limits.h>
#include <stdint.h>

namespace host {

struct ResolvedPath {
    char hostPath[PATH_MAX]; // absolute; the real host name of every existing component
    uint8_t drive;           // 0 = A:
    bool exists;             // the last component is there
    bool isRoot;             // the path names the drive's root
};

// Every directory on the way must exist (error 3 when one does not). The last component may be
// missing: then exists is false and hostPath ends in its DOS name, cut to 8.3, in capitals, as a
// new entry is created. A drive letter that names no drive gives 15, a drive whose host directory
// is missing 152 (not ready). Nothing resolves outside the drive's host directory.
uint16_t ResolvePath(const char* dosPath, ResolvedPath& out);

} // namespace host
