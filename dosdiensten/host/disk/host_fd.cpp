// The layer's own descriptors: closed once, duplicated only when asked, never 0, 1 or 2.
#include "dosdiensten/host/disk/host_fd.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include "dosdiensten/host/trace/system_calls.h"

namespace host {

HostFd& HostFd::operator=(HostFd&& other) noexcept {
    if (this != &other) {
        HostFd gone(fd_);
        fd_ = other.Release();
    }
    return *this;
}

HostFd::~HostFd() {
    if (fd_ >= 0) {
        const int saved = errno; // a failure being reported stays the one reported
        sys::Close(fd_);
        errno = saved;
    }
}

int HostFd::Release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
}

HostFd HostFd::Duplicate() const {
    if (fd_ < 0)
        return HostFd();
    return host::Duplicate(fd_);
}

HostFd Duplicate(int fd) {
    return HostFd(sys::DuplicateAbove(fd, STDERR_FILENO + 1));
}

int DriveDescriptorAboveStandardHandles(int fd) {
    if (fd < 0 || fd > STDERR_FILENO)
        return fd;
    const int moved = sys::DuplicateAbove(fd, STDERR_FILENO + 1);
    const int error = errno;
    sys::Close(fd);
    errno = error;
    return moved;
}

HostFd OpenAt(int directoryFd, const char* name, int flags, unsigned mode) {
    int fd;
    do
        fd = sys::Openat(directoryFd, name, flags | O_CLOEXEC, mode);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return HostFd();
    fd = DriveDescriptorAboveStandardHandles(fd);
    return HostFd(fd);
}

} // namespace host
