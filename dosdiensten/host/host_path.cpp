// A DOS path resolved to its host entry.
#include "dosdiensten/host/host_path.h"

#include <string.h>

#include "dosdiensten/dos_numbers.h"
#include "dosdiensten/host/dos_names.h"
#include "dosdiensten/host/host_names.h"
#include "dosdiensten/host/path_walk.h"

namespace host {

namespace {

uint16_t Deliver(const std::string& hostPath, bool exists, bool isRoot, ResolvedPath& out) {
    if (hostPath.size() >= sizeof out.hostPath)
        return msdos::kPathNotFound;
    memcpy(out.hostPath, hostPath.c_str(), hostPath.size() + 1);
    out.exists = exists;
    out.isRoot = isRoot;
    return msdos::kNoError;
}

} // namespace

uint16_t ResolvePath(const char* dosPath, ResolvedPath& out) {
    PathWalk walk;
    if (uint16_t error = WalkToLast(dosPath, walk))
        return error;
    out.drive = walk.drive;
    bool dots = (walk.lastLength == 1 && walk.last[0] == '.') ||
                (walk.lastLength == 2 && walk.last[0] == '.' && walk.last[1] == '.');
    if (walk.lastLength == 0 || dots) {
        // "C:", "C:\", "SUB\", "." and "..": the path names a directory of the walk itself.
        if (dots)
            EnterComponent(walk, walk.last, walk.lastLength);
        return Deliver(walk.HostDirectory(), true, walk.hostBelowRoot.empty(), out);
    }
    DosName name;
    std::string hostName;
    bool found = false;
    if (uint16_t error = FindInWalk(walk, walk.last, walk.lastLength, name, hostName, found))
        return error;
    if (!found) {
        char text[13];
        size_t length = DosNameText(name, text);
        hostName = Cp437ToHostName(reinterpret_cast<const uint8_t*>(text), length);
    }
    return Deliver(JoinHostPath(walk.HostDirectory(), hostName), found, false, out);
}

} // namespace host
