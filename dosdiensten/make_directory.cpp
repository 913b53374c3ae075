/*
 * Makes a directory through MS-DOS; a failure sets IoError, success leaves it alone.
 */
#include "dosdiensten/console.h"
#include "dosdiensten/dos_path.h"
#include "dosdiensten/files.h"
#include "dosdiensten/msdos.h"

void MakeDirectory(TextView path) {
    msdos::Status made = msdos::MakeDirectory(FormDosPath(path).text);
    if (!made.Ok())
        IoError = made.error;
}
