#pragma once

// The walk of a DOS path through its drive's host directory, component by component. ResolvePath,
// the change of directory and the search share it.

#include <stddef.h>
#include <stdint.h>

#include <string>

#include "dosdiensten/host/dos_names.h"
#include "dosdiensten/msdos.h"

namespace host {

struct PathWalk {
    uint8_t drive = 0;             // 0 = A:
    std::string hostRoot;          // the drive's host directory
    std::string hostBelowRoot;     // the directory reached, below the root in host names ("" = root)
    std::string dosBelowRoot;      // the same in DOS form ("TEST\SUB")
    const uint8_t* last = nullptr; // the last component, not walked: may be empty, ".", ".." or a name
    size_t lastLength = 0;

    std::string HostDirectory() const;
};

// The drive, then every component but the last: kInvalidDrive for no such drive, kDriveNotReady for
// a drive that is not ready, kPathNotFound for a directory on the way that is missing, no directory
// or no valid name.
msdos::Result<PathWalk> WalkToLast(const char* dosPath);

struct WalkEntry {
    DosName name;         // the text as a DOS name
    std::string hostName; // the real host name of its entry; empty when there is none
};
// The entry of a DOS name in the directory the walk has reached: kPathNotFound when the text is no
// valid name.
msdos::Result<WalkEntry> FindInWalk(const PathWalk& walk, const uint8_t* text, size_t length);
// Steps into ".", ".." (never above the root) or the directory of that DOS name (kPathNotFound when
// there is none).
msdos::Status EnterComponent(PathWalk& walk, const uint8_t* text, size_t length);

} // namespace host
