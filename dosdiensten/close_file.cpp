/*
 * Closes a file variable, marking it closed even when MS-DOS reports an error for the handle.
 */
#include "dosdiensten/console.h"
#include "dosdiensten/file_steps.h"
#include "dosdiensten/files.h"
#include "dosdiensten/msdos.h"

void CloseOpenVariable(FileVariable& file) {
    // Handles 0 to 4 are the standard DOS devices.
    if (file.FileHandle > 4)
        KeepIoError(msdos::CloseHandle(file.FileHandle));
    file.OpenState = FileState::Closed;
}

void CloseFile(FileVariable& file) {
    if (file.OpenState != FileState::Open) {
        IoError = msdos::kFileNotOpen;
        return;
    }
    CloseOpenVariable(file);
}
