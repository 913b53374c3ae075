// STOPSTK.COM: a recursion without end after one line, for the stack check at a routine's entry.

#include "dosdiensten/console.h"
#include "dosdiensten/program.h"

volatile bool Verder = true;

[[gnu::noinline]] uint16_t Dieper(uint16_t diepte) {
    volatile uint8_t ruimte[64];
    ruimte[0] = static_cast<uint8_t>(diepte);
    if (!Verder)
        return 0;
    return static_cast<uint16_t>(Dieper(diepte + 1) + ruimte[0]);
}

void ProgramMain() {
    ClearScreen();
    WriteText("Stapel vol");
    EndLine();
    CheckIo();
    Dieper(0);
    WriteText("niet bereikt");
    EndLine();
    CheckIo();
    EndProgram(0);
}
