// The process entry of a program on the Linux host.
#include "dosdiensten/host/disk/drives.h"
#include "dosdiensten/host/trace/trace.h"
#include "dosdiensten/program.h"

int main() {
    host::trace::OpenFromEnvironment();
    host::OpenDriveRoots(); // before the program's first step: a host that cannot give them ends here
    StartRun();
}
