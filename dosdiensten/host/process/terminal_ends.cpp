// The terminal's ends, as the terminal handed them over.
#include "dosdiensten/host/process/terminal_ends.h"

namespace host::terminal_ends {

namespace {

// Static storage starts with null pointers, so each call below does nothing until HandOver has
// run.
TerminalEnds ends;

} // namespace

void HandOver(const TerminalEnds& given) {
    // The whole set is replaced: a null member in it switches that end off, whatever was set
    // before.
    ends = given;
}

void BoundWaits() {
    if (ends.boundWaits != nullptr)
        ends.boundWaits();
}

void RestoreAndShow() {
    if (ends.restoreAndShow != nullptr)
        ends.restoreAndShow();
}

void KeepScreen(int exitCode) {
    if (ends.keepScreen != nullptr)
        ends.keepScreen(exitCode);
}

void KeepScreenAtSignal(int signal) {
    if (ends.keepScreenAtSignal != nullptr)
        ends.keepScreenAtSignal(signal);
}

} // namespace host::terminal_ends
