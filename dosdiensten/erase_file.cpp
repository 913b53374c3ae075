#include "dosdiensten/console.h"
#include "dosdiensten/file_steps.h"
#include "dosdiensten/files.h"
#include "dosdiensten/msdos.h"

void EraseFile(FileVariable& file) {
    msdos::Status erased = msdos::DeleteFile(BoundNameText(file));
    if (!erased.Ok())
        IoError = erased.error;
}
