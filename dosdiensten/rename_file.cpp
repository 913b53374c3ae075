/*
 * Renames a variable's file through MS-DOS, then in the variable.
 */
#include "dosdiensten/console.h"
#include "dosdiensten/file_steps.h"
#include "dosdiensten/files.h"
#include "dosdiensten/msdos.h"

void RenameFile(FileVariable& file, TextView newName) {
    uint8_t formed[80];
    FormBoundName(newName, formed);
    msdos::Status renamed = msdos::RenameFile(BoundNameText(file), reinterpret_cast<const char*>(formed));
    if (KeepIoError(renamed))
        return;
    // Reached only after success, so a failed rename keeps the old name bound.
    for (size_t i = 0; i < sizeof formed; ++i)
        file.BoundName[i] = formed[i];
}
