#pragma once

// The host's stand-ins for the PC's interrupts: signals. Their handlers only set flags (and wake a
// key wait through a pipe); the layer acts on the flags where it regains control.

namespace host {

// The read end of the pipe that the handlers write to; -1 before the handlers are installed.
int WakeDescriptor();
void DrainWake();

// SIGTERM or SIGHUP, the operating system's Ctrl-C, has come: the run ends here with 255.
void ActOnTerminationRequest();

// The terminal has hung up (its reads give an end or an error): the run ends with 255 as on SIGHUP,
// which the kernel sends to the session's leader only, and so may come later or not at all.
[[noreturn]] void EndOnHangUp();

// Whether a stop or Ctrl-Break has come: on the way to the end nothing more is set up (a frame thread
// would take memory, from a signal handler too).
bool EndUnderWay();

// Whether the process has been continued (SIGCONT) since the last call: after a stop, a shell may
// have changed the terminal's modes and written on its screen.
bool TakeContinued();

} // namespace host
