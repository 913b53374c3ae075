#pragma once

// The walk of a DOS path through its drive's host directory, component by component. ResolvePath,
// the change of directory and the search share it.

#include <stddef.h>
#include <stdint.h>

#include <string>

#include "dosdiensten/host/dos_names.h"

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

// The drive, then every component but the last: 15 for no such drive, 152 for a drive that is not
// ready, 3 for a directory on the way that is missing, no directory or no valid name.
uint16_t WalkToLast(const char* dosPath, PathWalk& walk);
// The entry of a DOS name in the directory the walk has reached: 3 when the text is no valid name;
// otherwise found says whether there is one, and hostName is its real host name.
uint16_t FindInWalk(const PathWalk& walk, const uint8_t* text, size_t length, DosName& name,
                    std::string& hostName, bool& found);
// Steps into ".", ".." (never above the root) or the directory of that DOS name (3 when there is none).
uint16_t EnterComponent(PathWalk& walk, const uint8_t* text, size_t length);

} // namespace host
