// A global with a destructor alone: the compiler registers it at the start, which a .COM cannot do.
#include "dosdiensten/console.h"
#include "dosdiensten/program.h"

struct Opruimer {
    ~Opruimer() { WriteText("weg"); }
};
Opruimer opruimer;

void ProgramMain() {
    EndLine();
    CheckIo();
}
