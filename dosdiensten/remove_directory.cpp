/*
 * Removes a directory through MS-DOS and hands the outcome to KeepIoError.
 */
#include "dosdiensten/console.h"
#include "dosdiensten/console_errors.h"
#include "dosdiensten/dos_path.h"
#include "dosdiensten/files.h"
#include "dosdiensten/msdos.h"

void RemoveDirectory(TextView path) {
    KeepIoError(msdos::RemoveDirectory(FormDosPath(path).text));
}
