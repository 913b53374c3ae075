// The process entry of a program on the Linux host.
#include "dosdiensten/host/trace.h"
#include "dosdiensten/program.h"

int main() {
    host::trace::OpenFromEnvironment();
    StartRun();
}
