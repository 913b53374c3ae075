#pragma once

// What the platform calls in the run from its interrupt handlers (signal handlers on the Linux host):
// the Ctrl-Break interrupt sets BreakPending, the operating system's Ctrl-C or a request to end ends
// the run with 255, a divide error or a stack without room stops it with 200 or 202. A stop runs
// from a handler: nothing on its way to the operating system's output takes memory.

#include <stdint.h>

#include "dosdiensten/code_location.h"

// Set by Ctrl-Break; at its next output or key the console shows "^C" and ends the run with 255.
extern volatile bool BreakPending;

// Ends the run: the console's pending output shown, the interrupt handlers put back, the message
// "Runtime error EEE at SSSS:OOOO." on standard output (EEE the error's low 8 bits in three
// digits, the location in hexadecimal) and the error as exit code. Does not return.
[[noreturn]] void RunTimeStop(uint16_t error, CodeLocation location);

// Ends the run with the exit code and no message, as RunTimeStop does otherwise. A program's main
// sequence ends with EndProgram(0).
[[noreturn]] void EndProgram(uint16_t exitCode);
