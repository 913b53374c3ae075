// The stop message's characters and the end of the process.
#include <errno.h>
#include <signal.h>
#include <unistd.h>

#include "dosdiensten/host/process/drive_ends.h"
#include "dosdiensten/host/process/terminal_ends.h"
#include "dosdiensten/host/system/descriptors.h"
#include "dosdiensten/host/trace/system_calls.h"
#include "dosdiensten/msdos.h"
#include "dosdiensten/trace/watched_call.h"

namespace msdos {
namespace {


// Standard output, so that the message follows a redirection like the operating system's output does.
void WriteCharacterOnHost(uint8_t character) {
    // A standard output whose reader has gone must not end the process by a signal: the stop
    // still ends with its own exit code. Set once, at the message's first character.
    static bool pipeSignalIgnored = false;
    if (!pipeSignalIgnored) {
        signal(SIGPIPE, SIG_IGN);
        pipeSignalIgnored = true;
    }
    (void)host::WriteAll(STDOUT_FILENO, &character, 1);
}

void TerminateOnHost(uint8_t returnCode) {
    host::drive_ends::Close();
    host::terminal_ends::KeepScreen(returnCode);
    host::sys::ExitGroup(returnCode);
}

} // namespace

void WriteCharacter(uint8_t character) {
    msdos::Watched<kWriteCharacter>([&] { WriteCharacterOnHost(character); }, character);
}

void Terminate(uint8_t returnCode) {
    msdos::Watched<kTerminate>([&] { TerminateOnHost(returnCode); }, returnCode);
    __builtin_unreachable(); // exit_group does not come back
}

} // namespace msdos
