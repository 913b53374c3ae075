#pragma once

// The trace that DOSDIENSTEN_TRACE=FILE asks for: one line per MS-DOS function call, written to FILE
// as the call returns (msdos_traced.cpp makes the lines), and lines for what the console passed on
// to the screen, for Ctrl-Break and for the end of the run. Off unless the variable is set: each hook
// below is then one branch on `tracing` and nothing else. Lines go out with one write() each from
// fixed buffers, so that a stop from a signal handler can still write its own.

#include <stdint.h>

#include "dosdiensten/host/trace/trace_line.h"

namespace host {

extern bool tracing;

namespace trace {

// From the process entry, before the program's first step: opens (makes anew) the file the variable
// names. One that cannot be made ends the process with the set-up failure's exit code, 254.
void OpenFromEnvironment();

// The columns of a call's line.
constexpr int kFunctionColumn = 0;
constexpr int kNameColumn = 7;
constexpr int kPassedColumn = 27;
constexpr int kResultColumn = 63;
constexpr int kHostColumn = 87;

// One call's line: Begin, the parts filled, End writes it. The host's record of the call (the host
// error it met) starts empty at Begin.
void Begin(uint16_t function);
TraceLine& Passed();
TraceLine& Result();
TraceLine& Host();
void End();

// A critical error that the call in progress met: a line of its own, before the call's. The
// services' handler fails the call without a prompt.
void WriteCritical(uint16_t error);

// The host error the call in progress met, as the one function that turns host errors into DOS
// numbers saw it; 0 when none.
int HostError();

void NoteHostErrorSlow(int hostErrno);
inline void NoteHostError(int hostErrno) {
    if (tracing) [[unlikely]]
        NoteHostErrorSlow(hostErrno);
}

// The screen: cells put, scrolls, a fill, and the end of a passing-on, which writes one line.
void NoteCellsSlow(uint8_t row, uint8_t count);
void NoteScrollSlow();
void NoteClearedSlow();
void NoteShownSlow();
inline void NoteCells(uint8_t row, uint8_t count) {
    if (tracing) [[unlikely]]
        NoteCellsSlow(row, count);
}
inline void NoteScroll() {
    if (tracing) [[unlikely]]
        NoteScrollSlow();
}
inline void NoteCleared() {
    if (tracing) [[unlikely]]
        NoteClearedSlow();
}
inline void NoteShown() {
    if (tracing) [[unlikely]]
        NoteShownSlow();
}

// From the signal handlers: only a flag, written as a line at the next line of the trace.
void NoteBreak();
void NoteRequestToEnd(int signal);

// 06h: its characters gathered into one line, written before the next line.
void GatherCharacter(uint8_t character);
// 4Ch: the gathered characters, then the line of the end with the return code.
void WriteEnd(uint8_t returnCode);

} // namespace trace
} // namespace host
