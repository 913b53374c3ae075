#pragma once

// What the terminal does at the ends of a run that the process layer makes (a signal, 4Ch): the
// terminal hands its functions over as it opens, so that the process layer includes nothing of it.
// Until then none is called. Each is safe within a signal handler.

namespace host {

struct TerminalEnds {
    void (*boundWaits)();                // a signal has come to end the run: no wait for room is endless
    void (*restoreAndShow)();            // the terminal's modes back, its screen shown
    void (*keepScreen)(int exitCode);    // the last screen kept, headed by the exit code
    void (*keepScreenAtSignal)(int sig); // the same, headed by the signal that ends the process
};

namespace terminal_ends {

void HandOver(const TerminalEnds& ends);

void BoundWaits();
void RestoreAndShow();
void KeepScreen(int exitCode);
void KeepScreenAtSignal(int signal);

} // namespace terminal_ends

} // namespace host
