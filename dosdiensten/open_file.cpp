/*
 * Opens or creates the file of a file variable. Both entries run through OpenVariable and differ
 * only in the MS-DOS function called and the standard handle chosen. State, handle and record size
 * are set last, after nothing can fail any more.
 */
#include "dosdiensten/console.h"
#include "dosdiensten/file_steps.h"
#include "dosdiensten/files.h"
#include "dosdiensten/msdos.h"

uint8_t OpenAccessMode = msdos::kReadWriteAccess;

namespace {

enum class Opening : uint8_t { Create, Open };

void OpenVariable(FileVariable& file, uint16_t recordSize, Opening opening) {
    // A variable still open is closed first; a state that is neither Open nor Closed is refused
    // before any handle is obtained.
    if (file.OpenState == FileState::Open) {
        CloseOpenVariable(file);
    } else if (file.OpenState != FileState::Closed) {
        IoError = msdos::kFileNotBound;
        return;
    }

    uint16_t handle;
    if (file.BoundName[0] == 0) {
        handle = opening == Opening::Open ? 0 : 1; // standard input, standard output
    } else {
        // OpenAccessMode counts for opening only; creating passes attributes 0.
        msdos::Result<uint16_t> opened = opening == Opening::Open
                                             ? msdos::OpenFile(BoundNameText(file), OpenAccessMode)
                                             : msdos::CreateFile(BoundNameText(file), 0);
        if (KeepIoError(opened))
            return;
        handle = opened.value;
    }
    file.OpenState = FileState::Open;
    file.FileHandle = handle;
    file.RecordSize = recordSize;
}

} // namespace

void CreateFile(FileVariable& file, uint16_t recordSize) {
    OpenVariable(file, recordSize, Opening::Create);
}

void OpenFile(FileVariable& file, uint16_t recordSize) {
    OpenVariable(file, recordSize, Opening::Open);
}
