/*
 * Turns a path held in an environment variable into a descriptor open for writing, or ends the
 * process.
 */
#include "dosdiensten/host/terminal/kept_file.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "dosdiensten/host/system/descriptors.h"
#include "dosdiensten/host/system/setup_failure.h"

namespace host {

int OpenFileNamedBy(const char* variable) {
    const char* path = getenv(variable);
    if (path == nullptr || path[0] == 0)
        return -1;
    int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd >= 0)
        fd = AboveStandardHandles(fd);
    if (fd < 0) {
        // Saved first, since the calls below may change errno.
        const int error = errno;
        // Beside 4096 bytes of path, the fixed words, '=' and the final zero take 26, leaving 78
        // for the variable's name.
        static char what[4200];
        const size_t length = strnlen(path, 4096);
        char* end = stpcpy(what, "the file ");
        end = stpcpy(end, variable);
        *end++ = '=';
        memcpy(end, path, length);
        strcpy(end + length, " cannot be made");
        EndOnSetUpFailure(what, error);
    }
    return fd;
}

} // namespace host
