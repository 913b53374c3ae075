/*
 * Deletes a file by its bound name; the outcome goes to KeepIoError, not the caller.
 */
#include "dosdiensten/console.h"
#include "dosdiensten/file_steps.h"
#include "dosdiensten/files.h"
#include "dosdiensten/msdos.h"

void EraseFile(FileVariable& file) {
    KeepIoError(msdos::DeleteFile(BoundNameText(file)));
}
