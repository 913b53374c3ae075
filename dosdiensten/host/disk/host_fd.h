#pragma once

// A host descriptor of the layer's own: closed when its holder goes; a copy holds a duplicate.

namespace host {

class HostFd {
  public:
    HostFd() = default;
    explicit HostFd(int fd) : fd_(fd) {}
    HostFd(HostFd&& other) noexcept : fd_(other.Release()) {}
    HostFd& operator=(HostFd&& other) noexcept;
    // A duplicate, above 0, 1 and 2; not Valid() when the host gives none.
    HostFd(const HostFd& other);
    HostFd& operator=(const HostFd& other);
    ~HostFd();

    int Get() const { return fd_; }
    bool Valid() const { return fd_ >= 0; }
    int Release();

  private:
    int fd_ = -1;
};

// A duplicate of a descriptor, above 0, 1 and 2; not Valid() when the host gives none (errno tells).
HostFd Duplicate(int fd);

// openat with O_CLOEXEC, again after EINTR, the descriptor moved above 0, 1 and 2; errno tells a
// failure.
HostFd OpenAt(int directoryFd, const char* name, int flags, unsigned mode = 0);

} // namespace host
