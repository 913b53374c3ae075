// The layer's own descriptors: above the standard handles, written whole.
#include "dosdiensten/host/system/descriptors.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

namespace host {

int AboveStandardHandles(int fd) {
    // A failed open (-1) passes through with its errno, so callers can wrap open directly.
    if (fd < 0 || fd > STDERR_FILENO)
        return fd;
    // Takes the lowest free number from 3 up.
    const int moved = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    // close may overwrite errno, and the caller needs fcntl's when moved is -1.
    const int error = errno;
    close(fd);
    errno = error;
    return moved;
}

bool WriteAll(int fd, const void* data, size_t count) {
    const char* bytes = static_cast<const char*>(data);
    return MoveAll(count, [&](size_t done) { return write(fd, bytes + done, count - done); }) == count;
}

} // namespace host
