/*
 * Expands a path, handing the expansion MS-DOS's own current-drive and current-directory queries.
 */
#include "dosdiensten/msdos.h"
#include "dosdiensten/path_expand.h"
#include "dosdiensten/paths.h"

BoundedString<79> FExpand(TextView path) {
    return ExpandPath(path, PathQueries{msdos::CurrentDrive, msdos::GetCurrentDirectory});
}
