#pragma once

// What the platform calls in the run from its interrupt handlers (signal handlers on the Linux host):
// the Ctrl-Break interrupt sets BreakPending, the operating system's Ctrl-C or a request to end ends
// the run with 255, a divide error or a stack without room stops it with 200 or 202. A stop runs
// from a handler: nothing on its way to the operating system's output takes memory.

#include <stdint.h>

#include "dosdiensten/code_location.h"

extern volatile bool BreakPending; // the console acts on it at its next output or key
[[noreturn]] void RunTimeStop(uint16_t error, CodeLocation location);
[[noreturn]] void EndProgram(uint16_t exitCode);
