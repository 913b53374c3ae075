// The process entry of a program on the Linux host.
#include "dosdiensten/host/disk/drives.h"
#include "dosdiensten/host/disk/start_directory.h"
#include "dosdiensten/host/process/arguments.h"
#include "dosdiensten/host/process/memory_shortage.h"
#include "dosdiensten/host/trace/trace.h"
#include "dosdiensten/program.h"
#include "dosdiensten/upcalls.h"

namespace {

// Before every other constructor, the C++ run-time's too: memory the host cannot give from here to
// the program's first step ends the run as a set-up failure.
[[gnu::constructor(101)]] void SetUpFromTheStart() {
    host::BeginSetUp();
}

} // namespace

// StartRun's steps, with the set-up's end between the console and the program's first step.
int main(int argc, char** argv) {
    host::KeepArguments(argc, argv);
    host::trace::FailFromEnvironment();
    host::trace::OpenFromEnvironment();
    host::OpenDriveRoots(); // before the program's first step: a host that cannot give them ends here
    host::EnterStartDirectory();
    StartServices();
    StartConsole();
    host::EndSetUp();
    ProgramMain();
    EndProgram(0);
}
