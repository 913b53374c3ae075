// The system calls of system_calls.h that are not one line: the ones by number, which the C library
// may not know yet, and the ones by path.
#include "dosdiensten/host/trace/system_calls.h"

#include <sys/vfs.h>
#include <sys/xattr.h>

namespace host::sys {

namespace {

// The system calls that name an entry relative to a directory without following a link, by their
// numbers, which are the same on every architecture.
constexpr long kFchmodat2 = 452;
constexpr long kSetxattrat = 463;
constexpr long kGetxattrat = 464;
// Handed to the kernel by address together with its size, so field order and widths are fixed: 8 +
// 4 + 4 = 16 bytes, no padding. The pointer travels as a 64-bit integer, which keeps the layout
// the same for 32-bit programs.
struct XattrArguments { // the kernel's struct xattr_args
    uint64_t value;
    uint32_t size;
    uint32_t flags;
};

} // namespace

// Returns the value's length, or -1 with errno set; a size of 0 asks for the length alone.
long Getxattrat(int directory, const char* name, const char* attribute, void* value, size_t size) {
    XattrArguments arguments{reinterpret_cast<uintptr_t>(value), static_cast<uint32_t>(size), 0};
    const long length =
        syscall(kGetxattrat, directory, name, AT_SYMLINK_NOFOLLOW, attribute, &arguments, sizeof arguments);
    // The report's toName slot carries the attribute's value here, not a name. The kernel adds no
    // terminator, so the value's length is the result.
    return Reported(Call::Getxattrat, directory, name, 0, length, -1, static_cast<const char*>(value));
}

long Setxattrat(int directory, const char* name, const char* attribute, const void* value, size_t size) {
    XattrArguments arguments{reinterpret_cast<uintptr_t>(value), static_cast<uint32_t>(size), 0};
    const long done =
        syscall(kSetxattrat, directory, name, AT_SYMLINK_NOFOLLOW, attribute, &arguments, sizeof arguments);
    // Success returns 0, so the size goes into the flags slot; otherwise the report would not tell
    // how many bytes were set.
    return Reported(Call::Setxattrat, directory, name, static_cast<long>(size), done, -1,
                    static_cast<const char*>(value));
}

long Fchmodat2(int directory, const char* name, mode_t mode) {
    // The call runs while the arguments are evaluated, before Reported is entered, so errno is
    // still this call's own when the report reads it.
    return Reported(Call::Fchmodat2, directory, name, mode,
                    syscall(kFchmodat2, directory, name, mode, AT_SYMLINK_NOFOLLOW));
}

int Fchmodat(int directory, const char* name, mode_t mode) {
    return static_cast<int>(
        Reported(Call::Fchmodat, directory, name, mode, fchmodat(directory, name, mode, AT_SYMLINK_NOFOLLOW)));
}

ssize_t Lgetxattr(const char* path, const char* attribute, void* value, size_t size) {
    return Reported(Call::Lgetxattr, -1, path, 0, lgetxattr(path, attribute, value, size), -1,
                    static_cast<const char*>(value));
}

// Follows a link at the end of the path, where Lgetxattr reads the link itself.
ssize_t Getxattr(const char* path, const char* attribute, void* value, size_t size) {
    return Reported(Call::Getxattr, -1, path, 0, getxattr(path, attribute, value, size), -1,
                    static_cast<const char*>(value));
}

int Lsetxattr(const char* path, const char* attribute, const void* value, size_t size) {
    // The final 0 lets the call both create the attribute and replace an existing one.
    return static_cast<int>(Reported(Call::Lsetxattr, -1, path, static_cast<long>(size),
                                     lsetxattr(path, attribute, value, size, 0), -1,
                                     static_cast<const char*>(value)));
}

int Setxattr(const char* path, const char* attribute, const void* value, size_t size) {
    return static_cast<int>(Reported(Call::Setxattr, -1, path, static_cast<long>(size),
                                     setxattr(path, attribute, value, size, 0), -1,
                                     static_cast<const char*>(value)));
}

int Chmod(const char* path, mode_t mode) {
    return static_cast<int>(Reported(Call::Chmod, -1, path, mode, chmod(path, mode)));
}

int Fstatfs(int fd, struct statfs* figures) {
    return static_cast<int>(Reported(Call::Fstatfs, fd, nullptr, 0, fstatfs(fd, figures)));
}

void ExitGroup(int code) {
    // Reported first because _exit does not return; the result 0 is therefore a constant, and the
    // exit code stands in the flags slot.
    Reported(Call::ExitGroup, -1, nullptr, code, 0);
    // Skips atexit handlers and stdio flushing, so buffered output must be written out before this
    // call.
    _exit(code);
}

} // namespace host::sys
