#include "dosdiensten/console.h"
#include "dosdiensten/file_steps.h"
#include "dosdiensten/files.h"
#include "dosdiensten/msdos.h"

void CloseOpenVariable(FileVariable& file) {
    if (file.FileHandle > 4) {
        msdos::Status closed = msdos::CloseHandle(file.FileHandle);
        if (!closed.Ok())
            IoError = closed.error;
    }
    file.OpenState = FileState::Closed;
}

void CloseFile(FileVariable& file) {
    if (file.OpenState != FileState::Open) {
        IoError = 103;
        return;
    }
    CloseOpenVariable(file);
}
