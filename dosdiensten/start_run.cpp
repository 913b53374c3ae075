/*
 * Runs the program from start to end, with exit code 0 when ProgramMain returns.
 */
#include "dosdiensten/console.h"
#include "dosdiensten/program.h"

void StartRun() {
    StartServices();
    StartConsole();
    ProgramMain();
    EndProgram(0);
}
