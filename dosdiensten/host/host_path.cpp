// A DOS path resolved to its host entry.
#include "dosdiensten/host/host_path.h"

#include <string.h>

#include "dosdiensten/host/dos_names.h"
#include "dosdiensten/host/host_names.h"
#include "dosdiensten/host/path_walk.h"

namespace host {

namespace {

// Both successful ways out of ResolvePath end here. The path is copied into the fixed buffer of
// the result, so its length has to be checked before a byte is copied.
msdos::Result<ResolvedPath> Deliver(const std::string& hostPath, uint8_t drive, bool exists, bool isRoot) {
    msdos::Result<ResolvedPath> resolved{};
    // The terminating zero needs a byte too: with a PATH_MAX of 4096, a path of 4095 bytes fits
    // and one of 4096 gives kPathNotFound.
    if (hostPath.size() >= sizeof resolved.value.hostPath) {
        resolved.error = msdos::kPathNotFound;
        return resolved;
    }
    memcpy(resolved.value.hostPath, hostPath.c_str(), hostPath.size() + 1);
    resolved.value.drive = drive;
    resolved.value.exists = exists;
    resolved.value.isRoot = isRoot;
    return resolved;
}

} // namespace

// The walk enters all directories but the last component, which is kept apart because it may be
// missing.
msdos::Result<ResolvedPath> ResolvePath(const char* dosPath) {
    msdos::Result<PathWalk> walked = WalkToLast(dosPath);
    if (!walked.Ok())
        return {{}, walked.error};
    PathWalk& walk = walked.value;
    bool dots = (walk.lastLength == 1 && walk.last[0] == '.') ||
                (walk.lastLength == 2 && walk.last[0] == '.' && walk.last[1] == '.');
    if (walk.lastLength == 0 || dots) {
        // "C:", "C:\", "SUB\", "." and "..": the path names a directory of the walk itself.
        if (dots)
            if (msdos::Status entered = EnterComponent(walk, walk.last, walk.lastLength); !entered.Ok())
                return {{}, entered.error};
        // The directory and the root test are read after the dots are entered, since entering them
        // moves the walk.
        return Deliver(walk.HostDirectory(), walk.drive, true, walk.hostBelowRoot.empty());
    }
    msdos::Result<WalkEntry> entry = FindInWalk(walk, walk.last, walk.lastLength);
    if (!entry.Ok())
        return {{}, entry.error};
    bool found = !entry.value.hostName.empty();
    if (!found) {
        // Eight characters, the dot, three more and a zero make 13.
        char text[13];
        size_t length = DosNameText(entry.value.name, text);
        // The DOS name is in code page 437 and the host path in UTF-8, so it is converted before
        // it is joined.
        entry.value.hostName = Cp437ToHostName(reinterpret_cast<const uint8_t*>(text), length);
    }
    return Deliver(JoinHostPath(walk.HostDirectory(), entry.value.hostName), walk.drive, found, false);
}

} // namespace host
