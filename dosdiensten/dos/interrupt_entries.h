#pragma once

// The entries of this program's interrupt handlers, in 16-bit assembly (interrupt_entries.cpp):
// 00h (divide error), 23h (Ctrl-C), 24h (critical error) and 1Bh (Ctrl-Break).

extern "C" {
void DivideErrorEntry();
void CtrlCEntry();
void CriticalErrorEntry();
void BreakEntry(); // only sets BreakPending
}
