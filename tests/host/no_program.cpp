// The host tests link the services without a program of their own; the run's start wants one.
#include "dosdiensten/program.h"

void ProgramMain() {}
