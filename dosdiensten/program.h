#pragma once

// The start of a run: the services start, then the console, then the program's main sequence.
// Each program defines ProgramMain; the platform's entry point calls StartRun.

// The program's main sequence, which every program defines. When it runs, every global of the
// program is zero, the interrupt handlers are taken over and the screen and keyboard are ready.
// A return from it ends the run as EndProgram(0) does. A routine of its own even where the link
// inlines across files: the outermost source line of a stop location is then the program's.
[[gnu::noinline]] void ProgramMain();

// The start of a run, which the platform's entry calls and a program never does: StartRun runs
// StartServices, StartConsole, ProgramMain and EndProgram(0). The DOS entry, in assembly, calls
// StartRun by its plain name (C linkage); the Linux entry runs the same steps itself, its set-up's
// end between StartConsole and ProgramMain.
void StartServices();
void StartConsole();
extern "C" [[noreturn]] void StartRun();
