#pragma once

// Steps that several file operations share.

#include <stdint.h>

#include "dosdiensten/bounded_string.h"
#include "dosdiensten/console_errors.h"
#include "dosdiensten/files.h"
#include "dosdiensten/msdos.h"

// At most 79 characters of the name, ending earlier at a zero, then a zero byte.
void FormBoundName(TextView name, uint8_t (&destination)[80]);

// Closes an open variable as CloseFile does: the handles 0-4 stay open; the state is closed even
// when MS-DOS reports a failure, which goes into IoError.
void CloseOpenVariable(FileVariable& file);

inline const char* BoundNameText(const FileVariable& file) {
    return reinterpret_cast<const char*>(file.BoundName);
}
