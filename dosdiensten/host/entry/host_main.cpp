// The process entry of a program on the Linux host.
#include "dosdiensten/program.h"

int main() { StartRun(); }
