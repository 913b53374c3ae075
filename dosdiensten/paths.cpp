/*
 * Gives path expansion its MS-DOS answers and splits paths as plain text. FExpand hands ExpandPath
 * a DosQueries; FSplit finds two positions, the name's start and the first dot after it, and cuts
 * the path there.
 */
#include "dosdiensten/paths.h"

#include "dosdiensten/msdos.h"
#include "dosdiensten/path_expand.h"

namespace {

struct DosQueries {
    uint8_t CurrentDrive() { return msdos::CurrentDrive(); }
    msdos::Status CurrentDirectory(uint8_t drive, char (&directory)[msdos::kCurrentDirectorySize]) {
        return msdos::GetCurrentDirectory(drive, directory);
    }
};

// Each part has its own maximum, whatever room the caller's string has.
TextView Part(const uint8_t* start, uint16_t length, uint16_t maximum) {
    return TextView(start, length < maximum ? length : maximum);
}

} // namespace

BoundedString<PathLength> FExpand(TextView path) {
    DosQueries queries;
    return ExpandPath(path, queries);
}

void FSplit(TextView path, BoundedStringRef directory, BoundedStringRef name, BoundedStringRef extension) {
    uint16_t nameStart = path.length;
    // With neither backslash nor colon this reaches 0, and the directory part is empty.
    while (nameStart > 0 && path[nameStart - 1] != '\\' && path[nameStart - 1] != ':')
        --nameStart;
    // Without a dot this ends at the path's length, and the extension is empty. "LANGENAAM.TEXT"
    // gives "LANGENAA" and ".TEX".
    uint16_t dot = nameStart;
    while (dot < path.length && path[dot] != '.')
        ++dot;

    directory.Assign(Part(path.characters, nameStart, DirPartLength));
    name.Assign(Part(path.characters + nameStart, dot - nameStart, 8));
    extension.Assign(Part(path.characters + dot, path.length - dot, 4));
}
