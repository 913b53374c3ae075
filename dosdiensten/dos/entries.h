#pragma once

// The entries into the program that come from outside the compiled code, each in 16-bit assembly:
// DOS enters at _start (entries_start.cpp); gcc's -pg hook calls mcount at every routine's entry
// (entries_stack_check.cpp); the interrupt handlers of 00h (divide error), 23h (Ctrl-C), 24h
// (critical error) and 1Bh (Ctrl-Break) begin at the entries below (entries_interrupts.cpp), which
// the handlers' vectors point to.

extern "C" {
void DivideErrorEntry();
void CtrlCEntry();
void CriticalErrorEntry();
void BreakEntry(); // only sets BreakPending
}
