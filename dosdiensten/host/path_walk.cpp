// DOS paths walked on the host: drive letter, backslashes, 8.3 names matched without regard to case.
#include "dosdiensten/host/path_walk.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "dosdiensten/dos_numbers.h"
#include "dosdiensten/host/dos_error.h"
#include "dosdiensten/host/dos_names.h"
#include "dosdiensten/host/drives.h"
#include "dosdiensten/host/host_names.h"

namespace host {

namespace {

// Cuts at the last separator: "TEST\SUB" becomes "TEST", and "TEST", having none, becomes "". An
// empty path stays empty, which is what keeps ".." from climbing above the root.
void PopComponent(std::string& path, char separator) {
    size_t at = path.rfind(separator);
    path.erase(at == std::string::npos ? 0 : at);
}

void PushComponent(std::string& path, const std::string& name, char separator) {
    // No separator goes in front of the first component, so "" stays the one form of the root.
    if (!path.empty())
        path += separator;
    path += name;
}

} // namespace

std::string PathWalk::HostDirectory() const {
    return JoinHostPath(hostRoot, hostBelowRoot);
}

msdos::Result<WalkEntry> FindInWalk(const PathWalk& walk, const uint8_t* text, size_t length) {
    WalkEntry entry;
    if (!FormDosName(text, length, false, entry.name))
        return {{}, msdos::kPathNotFound};
    int directory = open(walk.HostDirectory().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (directory < 0)
        return {{}, DosErrorFromHost(errno, msdos::kFindFirst, Missing::Path)};
    // The descriptor is closed before the result is looked at, so the failing path does not leak
    // it.
    msdos::Result<std::string> found = FindHostEntry(directory, entry.name);
    close(directory);
    if (!found.Ok())
        return {{}, found.error};
    // A name without an entry is still a success here, with hostName empty; the caller has to test
    // for it.
    entry.hostName = std::move(found.value);
    return {std::move(entry), msdos::kNoError};
}

// Both below-root strings change together or not at all, so they keep the same depth and a failed
// step leaves the walk as it was.
msdos::Status EnterComponent(PathWalk& walk, const uint8_t* text, size_t length) {
    if (length == 1 && text[0] == '.')
        return {msdos::kNoError};
    if (length == 2 && text[0] == '.' && text[1] == '.') {
        PopComponent(walk.hostBelowRoot, '/');
        PopComponent(walk.dosBelowRoot, '\\');
        return {msdos::kNoError};
    }
    msdos::Result<WalkEntry> entry = FindInWalk(walk, text, length);
    if (!entry.Ok())
        return {entry.error};
    const std::string& hostName = entry.value.hostName;
    struct stat status;
    // stat follows symbolic links, so a link to a directory can be entered.
    if (hostName.empty() || stat(JoinHostPath(walk.HostDirectory(), hostName).c_str(), &status) != 0 ||
        !S_ISDIR(status.st_mode))
        return {msdos::kPathNotFound};
    // Eight characters, the dot, three more and the terminating zero.
    char dosText[13];
    DosNameText(entry.value.name, dosText);
    PushComponent(walk.hostBelowRoot, hostName, '/');
    PushComponent(walk.dosBelowRoot, dosText, '\\');
    return {msdos::kNoError};
}

msdos::Result<PathWalk> WalkToLast(const char* dosPath) {
    const uint8_t* path = reinterpret_cast<const uint8_t*>(dosPath);
    PathWalk walk;
    if (path[0] != 0 && path[1] == ':') {
        // Clearing bit 20h folds case: 'c' (63h) becomes 'C' (43h), drive 2. A character that is
        // no letter gives a number too, '1' for one 208, which DriveRoot has to judge.
        walk.drive = static_cast<uint8_t>((path[0] & ~0x20) - 'A');
        path += 2;
    } else {
        walk.drive = CurrentDriveNumber();
    }
    msdos::Result<const char*> root = DriveRoot(walk.drive);
    if (!root.Ok())
        return {{}, root.error};
    walk.hostRoot = root.value;
    if (path[0] == '\\') {
        ++path;
    } else {
        // Without a leading backslash the walk starts at that drive's own current directory, also
        // for "C:NAME".
        walk.hostBelowRoot = CurrentDirectoryHost(walk.drive);
        walk.dosBelowRoot = CurrentDirectoryDos(walk.drive);
    }
    for (;;) {
        const uint8_t* end = path;
        while (*end != 0 && *end != '\\')
            ++end;
        if (*end == 0) {
            // This points into the caller's string, which must outlive the walk. After a trailing
            // backslash the length is 0.
            walk.last = path;
            walk.lastLength = static_cast<size_t>(end - path);
            return {std::move(walk), msdos::kNoError};
        }
        if (end == path)
            return {{}, msdos::kPathNotFound}; // an empty name between two backslashes
        if (msdos::Status entered = EnterComponent(walk, path, static_cast<size_t>(end - path));
            !entered.Ok())
            return {{}, entered.error};
        path = end + 1;
    }
}

} // namespace host
