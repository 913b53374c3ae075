#pragma once

// The controlling terminal as the PC's display and keyboard (the pc.h functions live in terminal.cpp).

namespace host {

// The terminal's modes as they were before the run; safe within a signal handler.
void RestoreTerminalModes();

} // namespace host
