// The end of a run that could not start.
#include "dosdiensten/host/process/setup_failure.h"

#include <errno.h>
#include <string.h>
#include <unistd.h>

#include "dosdiensten/host/terminal/terminal.h"

namespace host {

namespace {

void WriteError(const char* text) {
    size_t length = strlen(text);
    while (length > 0) {
        ssize_t written = write(STDERR_FILENO, text, length);
        // A signal that came before any byte was written leaves text and length unchanged, so the
        // same write is made again.
        if (written < 0 && errno == EINTR)
            continue;
        // Zero ends the loop too, which would otherwise spin without progress.
        if (written <= 0)
            return;
        text += written;
        length -= static_cast<size_t>(written);
    }
}

} // namespace

void EndOnSetUpFailure(const char* what, int error) {
    // _exit runs no destructors or exit handlers, so the modes must go back here.
    RestoreTerminalModes();
    WriteError(program_invocation_short_name);
    WriteError(": ");
    WriteError(what);
    if (error != 0) {
        WriteError(": ");
        WriteError(strerror(error));
    }
    WriteError("\n");
    _exit(kSetUpFailureExit);
}

} // namespace host
