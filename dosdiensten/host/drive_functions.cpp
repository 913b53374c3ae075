// The current drive and the current directory of each drive: 0Eh, 19h, 3Bh, 47h.
#include <string.h>

#include "dosdiensten/host/drives.h"
#include "dosdiensten/host/path_walk.h"
#include "dosdiensten/msdos.h"

namespace msdos {

void SelectDrive(uint8_t drive) {
    host::SetCurrentDriveNumber(drive);
}

uint8_t CurrentDrive() {
    return host::CurrentDriveNumber();
}

// The drive's directory is stored in the last step, so a failed call leaves it as it was. A path
// with another drive letter changes that drive's directory and not the current drive.
Status ChangeDirectory(const char* path) {
    Result<host::PathWalk> walked = host::WalkToLast(path);
    if (!walked.Ok())
        return {walked.error};
    host::PathWalk& walk = walked.value;
    // An empty path, or a drive letter alone such as "C:", names no directory and is refused,
    // after any error of the walk itself.
    const char* afterDrive = path[0] != 0 && path[1] == ':' ? path + 2 : path;
    if (afterDrive[0] == 0)
        return {kPathNotFound};
    if (walk.lastLength > 0)
        if (Status entered = host::EnterComponent(walk, walk.last, walk.lastLength); !entered.Ok())
            return entered;
    // 63 characters and the closing zero just fill the 64-byte buffer of GetCurrentDirectory.
    if (walk.dosBelowRoot.size() > 63)
        return {kPathNotFound};
    host::SetCurrentDirectory(walk.drive, walk.dosBelowRoot.c_str(), walk.hostBelowRoot.c_str());
    return {kNoError};
}

Status GetCurrentDirectory(uint8_t drive, char (&directory)[64]) {
    // Here 0 is the current drive and 1 is A:, while the table counts from 0 = A:.
    uint8_t number = drive == 0 ? host::CurrentDriveNumber() : static_cast<uint8_t>(drive - 1);
    if (!host::DriveExists(number))
        return {kInvalidDrive};
    const char* current = host::CurrentDirectoryDos(number);
    size_t length = strlen(current);
    if (length > 63)
        length = 63;
    memcpy(directory, current, length);
    directory[length] = 0;
    return {kNoError};
}

} // namespace msdos
