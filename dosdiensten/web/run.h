#pragma once

// One run in the page: what the page hands it before it starts (the arguments), its count of
// MS-DOS calls, and its end.

#include <stdint.h>

#include "dosdiensten/dos_numbers.h"

namespace web {

// The command tail as DOS keeps it at 80h, from the arguments the page gave; its length.
uint8_t CommandTailOfRun(uint8_t (&tail)[msdos::kCommandTailLength]);
// "C:\NAME.COM" of the program the page runs, its first room bytes and a zero; its length.
uint16_t ProgramPathOfRun(char* path, uint16_t room);
// The MS-DOS calls the run has made, the one under way counted.
uint16_t CallsSoFar();
void CountCall();
// The end: the page is told, and the run never goes on.
[[noreturn]] void EndTheRun(uint8_t exitCode);

} // namespace web
