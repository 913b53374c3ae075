#pragma once

// The controlling terminal as the PC's display and keyboard (the pc.h functions live in terminal.cpp).

namespace host {

// The terminal's modes as they were before the run; safe within a signal handler.
void RestoreTerminalModes();

// The screen as the grid holds it, and the terminal's own colours, written out before a signal ends
// the process; safe within a signal handler on the program's thread.
void ShowScreenBeforeSignalEnd();

// The last screen kept for DOSDIENSTEN_SCREEN, headed by how the run ended; nothing when it is not
// set. Safe within a signal handler.
void KeepScreenAtEnd(int exitCode);
void KeepScreenAtSignalEnd(int signal);

} // namespace host
