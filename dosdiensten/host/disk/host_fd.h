#pragma once

// A host descriptor of the layer's own: closed when its holder goes. It moves and is never copied;
// a second descriptor of the same open file is asked for by name (Duplicate).

#include <type_traits>

namespace host {

class HostFd {
  public:
    HostFd() = default;
    explicit HostFd(int fd) : fd_(fd) {}
    HostFd(HostFd&& other) noexcept : fd_(other.Release()) {}
    HostFd& operator=(HostFd&& other) noexcept;
    HostFd(const HostFd&) = delete;
    HostFd& operator=(const HostFd&) = delete;
    ~HostFd();

    int Get() const { return fd_; }
    bool Valid() const { return fd_ >= 0; }
    int Release();
    // A duplicate, above 0, 1 and 2; not Valid() when this one is not or the host gives none
    // (errno tells).
    HostFd Duplicate() const;

  private:
    int fd_ = -1;
};

// A duplicate of a descriptor, above 0, 1 and 2; not Valid() when the host gives none (errno tells).
HostFd Duplicate(int fd);

// A descriptor on a drive moved above 0, 1 and 2, by calls the trace sees (the layer's other
// descriptors move by system/descriptors.h).
int DriveDescriptorAboveStandardHandles(int fd);

// openat with O_CLOEXEC, again after EINTR, the descriptor moved above 0, 1 and 2; errno tells a
// failure.
HostFd OpenAt(int directoryFd, const char* name, int flags, unsigned mode = 0);

static_assert(!std::is_copy_constructible_v<HostFd> && !std::is_copy_assignable_v<HostFd>);

} // namespace host
