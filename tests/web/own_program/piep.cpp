// A program of one's own that beeps: the bell character written to the screen, then a key awaited.
#include "dosdiensten/console.h"
#include "dosdiensten/program.h"

void ProgramMain() {
    WriteText("Piep!\a");
    EndLine();
    CheckIo();
    WaitForEnter();
    CheckIo();
}
