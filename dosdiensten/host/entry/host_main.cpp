// The process entry of a program on the Linux host.
#include "dosdiensten/host/disk/drives.h"
#include "dosdiensten/host/process/arguments.h"
#include "dosdiensten/host/trace/trace.h"
#include "dosdiensten/program.h"

int main(int argc, char** argv) {
    host::KeepArguments(argc, argv);
    host::trace::OpenFromEnvironment();
    host::OpenDriveRoots(); // before the program's first step: a host that cannot give them ends here
    StartRun();
}
