// STOPDIV.COM: a division by zero after one line, for the divide-error handler.

#include "dosdiensten/console.h"
#include "dosdiensten/program.h"

volatile int32_t Deler;
volatile int32_t Uitkomst; // kept, so the division is not left out

void ProgramMain() {
    ClearScreen();
    WriteText("Deling door nul");
    EndLine();
    CheckIo();
    Uitkomst = 1000 / Deler; // the faulting division
    WriteText("niet bereikt");
    EndLine();
    CheckIo();
    EndProgram(0);
}
