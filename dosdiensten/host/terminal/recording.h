#pragma once

// The recording that DOSDIENSTEN_RECORD=FILE asks for: an asciicast (version 2) of what the terminal
// is sent, with its timing, as asciinema and the web players show it. A header line gives the
// screen's size; then each write to the terminal is an output event [seconds, "o", "bytes"], and,
// with the trace on as well, each MS-DOS call a marker [seconds, "m", "3Ch CreateFile"] at its
// instant. Off unless the variable is set: each hook is then one branch. Events go out with one
// write() each from fixed buffers, so that a stop from a signal handler records its own.

#include <stddef.h>
#include <stdint.h>

#include "dosdiensten/pc.h"

namespace host {

class TerminalCodeset;

extern bool recording;

namespace recorder {

// Before the program's first step, once the screen's shape and the terminal's codeset are known:
// opens (makes anew) the file the variable names and writes the header. One that cannot be made
// ends the process with exit code 254.
void OpenFromEnvironment(pc::ScreenShape shape, const TerminalCodeset& codeset);

// Bytes as they go to the terminal. They are recorded in UTF-8: from an 8-bit codeset, each byte
// from 80h up as the glyph it stands for; a UTF-8 sequence cut by the buffer's end waits for its rest.
void OutputSlow(const char* bytes, size_t count);
inline void Output(const char* bytes, size_t count) {
    if (recording) [[unlikely]]
        OutputSlow(bytes, count);
}

// An MS-DOS call, by its function number.
void MarkSlow(uint16_t function);
inline void Mark(uint16_t function) {
    if (recording) [[unlikely]]
        MarkSlow(function);
}

} // namespace recorder
} // namespace host
