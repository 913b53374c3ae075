#pragma once

// The trace that DOSDIENSTEN_TRACE=FILE asks for: a line for each MS-DOS function call, with what
// the program passed and what came back, and under it, indented, every system call the layer made
// for it (system_calls.h reports them where they are made), or the layer's own reason where it made
// none or refused; lines for what the console passed on to the screen, for Ctrl-Break and for the
// end of the run. No line is longer than kWidth characters. Off unless the variable is set: each
// hook is then one branch on `tracing` and nothing else. Lines go out with one write() each from
// fixed buffers, so that a stop from a signal handler can still write its own; the tracer makes no
// host call on a drive and holds no descriptor but its file's.

#include <stdint.h>

#include "dosdiensten/pc.h"
#include "dosdiensten/trace/call_lines.h"
#include "dosdiensten/trace/trace_line.h"

namespace host {

using dostrace::TraceLine;

extern bool tracing;

namespace trace {

// From the process entry, before the program's first step: opens (makes anew) the file the variable
// names. One that cannot be made ends the process with the set-up failure's exit code, 254.
void OpenFromEnvironment();

// From the process entry, before the trace is opened and before the program's first step: the
// rules of DOSDIENSTEN_FAIL (trace/call_failure.h), which fail the calls they name on purpose, each
// such call marked in the trace as injected. A value that is no list of rules ends the process with
// 254, its reason on standard error. Unset or empty: no rule, and no watcher for them.
void FailFromEnvironment();

constexpr int kWidth = 100;
// The columns of a call's line, and the indent of the host's lines under it.
constexpr int kFunctionColumn = 0;
constexpr int kNameColumn = 7;
constexpr int kPassedColumn = 27;
constexpr int kResultColumn = 66;
constexpr int kHostColumn = 9;
constexpr int kHostArgumentsColumn = 21;

// Whom Begin, 06h's first character and the end tell of the MS-DOS call that starts (the recording,
// which marks it): handed over by the recording as it opens.
void SetCallMarker(void (*mark)(uint16_t function));
// From the drive table, which the trace lies below: what a name's place is (" in C:\TEST" for one
// without a drive and directory of its own), and the current drive, both from what the layer keeps.
void HandPlaces(dostrace::PutPlace place, uint8_t (*currentDrive)());

// One call: Begin marks its start before anything is done; Passed is filled before the call and
// Result after it, and End writes what is still to write.
void Begin(uint16_t function);
TraceLine& Passed();
TraceLine& Result();
void End();

// The layer's own reason for refusing a call or making no host call, as a line of its own under the
// call's.
void BecauseSlow(const char* reason);
inline void Because(const char* reason) {
    if (tracing) [[unlikely]]
        BecauseSlow(reason);
}

// What a volume drive read or wrote on its medium for the call in progress (a sector, a FAT entry,
// a directory slot): a line of its own under the call's.
void NoteVolumeSlow(const TraceLine& what);

// Whether the call in progress has a line under it yet: a host call or a reason.
bool HostLinesWritten();

// A critical error that the call in progress met: a line under the call's. The services' handler
// fails the call without a prompt.
void WriteCritical(uint16_t error);


// The screen: cells put, scrolls, a fill, and the end of a passing-on, which writes one line.
void NoteCellsSlow(uint8_t row, uint8_t count);
void NoteScrollSlow();
void NoteClearedSlow();
void NoteShownSlow(pc::CellPosition cursor);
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
// The cursor as the screen left it, from the caller, which holds the console's lock: the trace asks
// the screen nothing.
inline void NoteShown(pc::CellPosition cursor) {
    if (tracing) [[unlikely]]
        NoteShownSlow(cursor);
}

// From the signal handlers: only a flag, written as a line at the next line of the trace.
void NoteBreak();
void NoteRequestToEnd(int signal);

// 06h: its characters gathered into one line, written before the next line.
void GatherCharacter(uint8_t character);
// 4Ch: the gathered characters, then the line of the end with the return code; the host's
// exit_group follows.
void WriteEnd(uint8_t returnCode);

} // namespace trace
} // namespace host
