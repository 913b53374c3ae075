// DOS paths walked on the host: drive letter, backslashes, 8.3 names matched without regard to case.
#include "dosdiensten/host/path_walk.h"

#include <sys/stat.h>

#include "dosdiensten/dos_numbers.h"
#include "dosdiensten/host/dos_names.h"
#include "dosdiensten/host/drives.h"
#include "dosdiensten/host/host_names.h"

namespace host {

namespace {

void PopComponent(std::string& path, char separator) {
    size_t at = path.rfind(separator);
    path.erase(at == std::string::npos ? 0 : at);
}

void PushComponent(std::string& path, const std::string& name, char separator) {
    if (!path.empty())
        path += separator;
    path += name;
}

} // namespace

std::string PathWalk::HostDirectory() const {
    return JoinHostPath(hostRoot, hostBelowRoot);
}

uint16_t FindInWalk(const PathWalk& walk, const uint8_t* text, size_t length, DosName& name,
                    std::string& hostName, bool& found) {
    if (!FormDosName(text, length, false, name))
        return msdos::kPathNotFound;
    return FindHostEntry(walk.HostDirectory(), name, hostName, found);
}

uint16_t EnterComponent(PathWalk& walk, const uint8_t* text, size_t length) {
    if (length == 1 && text[0] == '.')
        return msdos::kNoError;
    if (length == 2 && text[0] == '.' && text[1] == '.') {
        PopComponent(walk.hostBelowRoot, '/');
        PopComponent(walk.dosBelowRoot, '\\');
        return msdos::kNoError;
    }
    DosName name;
    std::string hostName;
    bool found = false;
    if (uint16_t error = FindInWalk(walk, text, length, name, hostName, found))
        return error;
    struct stat status;
    if (!found || stat(JoinHostPath(walk.HostDirectory(), hostName).c_str(), &status) != 0 ||
        !S_ISDIR(status.st_mode))
        return msdos::kPathNotFound;
    char dosText[13];
    DosNameText(name, dosText);
    PushComponent(walk.hostBelowRoot, hostName, '/');
    PushComponent(walk.dosBelowRoot, dosText, '\\');
    return msdos::kNoError;
}

uint16_t WalkToLast(const char* dosPath, PathWalk& walk) {
    const uint8_t* path = reinterpret_cast<const uint8_t*>(dosPath);
    walk = PathWalk{};
    if (path[0] != 0 && path[1] == ':') {
        walk.drive = static_cast<uint8_t>((path[0] & ~0x20) - 'A');
        path += 2;
    } else {
        walk.drive = CurrentDriveNumber();
    }
    const char* root = nullptr;
    if (uint16_t error = DriveRoot(walk.drive, root))
        return error;
    walk.hostRoot = root;
    if (path[0] == '\\') {
        ++path;
    } else {
        walk.hostBelowRoot = CurrentDirectoryHost(walk.drive);
        walk.dosBelowRoot = CurrentDirectoryDos(walk.drive);
    }
    for (;;) {
        const uint8_t* end = path;
        while (*end != 0 && *end != '\\')
            ++end;
        if (*end == 0) {
            walk.last = path;
            walk.lastLength = static_cast<size_t>(end - path);
            return msdos::kNoError;
        }
        if (end == path)
            return msdos::kPathNotFound; // an empty name between two backslashes
        if (uint16_t error = EnterComponent(walk, path, static_cast<size_t>(end - path)))
            return error;
        path = end + 1;
    }
}

} // namespace host
