#pragma once

// The start of a run: the services start, then the console, then the program's main sequence.
// Each program defines ProgramMain; the platform's entry point calls StartRun.

// A routine of its own even where the link inlines across files: the outermost source line of a stop
// location is then the program's.
[[gnu::noinline]] void ProgramMain();

void StartServices();
void StartConsole();
[[noreturn]] void StartRun(); // StartServices, StartConsole, ProgramMain, EndProgram(0)
