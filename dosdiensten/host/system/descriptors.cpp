// The layer's own descriptors: above the standard handles, written whole.
#include "dosdiensten/host/system/descriptors.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

namespace host {

int AboveStandardHandles(int fd) {
    if (fd < 0 || fd > STDERR_FILENO)
        return fd;
    const int moved = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    const int error = errno;
    close(fd);
    errno = error;
    return moved;
}

bool WriteAll(int fd, const void* data, size_t count) {
    const char* next = static_cast<const char*>(data);
    while (count > 0) {
        const ssize_t written = write(fd, next, count);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        next += written;
        count -= static_cast<size_t>(written);
    }
    return true;
}

} // namespace host
