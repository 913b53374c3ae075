#pragma once

// A DOS path resolved to the host entry it stands for, on its drive: the open directory that holds
// it and its name there, and what that name leads to (path_walk.h says how links are followed).

#include <stdint.h>

#include <string>

#include "dosdiensten/host/disk/path_walk.h"
#include "dosdiensten/msdos.h"

namespace host {

struct ResolvedPath {
    uint8_t drive = 0;    // 0 = A:
    bool exists = false;  // the last component is there (a blocked link too)
    bool isRoot = false;  // the path names the drive's root
    OpenDirectory parent; // the directory that holds the entry DOS named; for the root the root itself
    std::string name;     // the entry's host name there; empty for the root
    // What the name stands for: Missing, Blocked, or the file or directory reached; for a link inside
    // the drive, the entry it leads to.
    EntryLook entry;
    // The drive's host directory and the host names DOS named, for showing: no operation uses it.
    std::string hostPath;
};

// Every directory on the way must exist (kPathNotFound when one does not, kAccessDenied when one is a
// blocked link). The last component may be missing: then exists is false and name is its DOS name,
// cut to 8.3, in capitals, as a new entry is created. A drive letter that names no drive gives
// kInvalidDrive, a drive whose host directory is missing kDriveNotReady. Nothing resolves outside
// the drive's host directory.
msdos::Result<ResolvedPath> ResolvePath(const char* dosPath);

} // namespace host
