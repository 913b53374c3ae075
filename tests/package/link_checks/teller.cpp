// A global with a constructor: it runs on Linux, and a .COM program has nothing that would run it.
#include "dosdiensten/console.h"
#include "dosdiensten/program.h"

struct Teller {
    int waarde;
    Teller() : waarde(3) {}
};
Teller teller;

void ProgramMain() {
    WriteNumber(teller.waarde);
    EndLine();
    CheckIo();
}
