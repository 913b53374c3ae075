// The end of a run that could not start.
#include "dosdiensten/host/system/setup_failure.h"

#include <errno.h>
#include <string.h>
#include <unistd.h>

#include "dosdiensten/host/system/descriptors.h"

namespace host {

namespace {

void WriteError(const char* text) {
    (void)WriteAll(STDERR_FILENO, text, strlen(text));
}

} // namespace

void EndOnSetUpFailure(const char* what, int error) {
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
