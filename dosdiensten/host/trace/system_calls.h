#pragma once

// The system calls the layer makes on a drive's files and directories (and on the process for the
// run's end), each made through the function of its own name here, which reports it to the trace
// at the call site: the call by the kernel's name (as strace shows it), the directory it acts in,
// the name relative to it, the flags, and the result or errno. With the trace off a report is one
// branch on `tracing`; the call and errno are what the plain call gives.

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

struct statfs;

namespace host {

extern bool tracing;

namespace sys {

// The calls by the kernel's names, in the trace's words.
enum class Call : uint8_t {
    Openat,
    Close,
    Fcntl,
    Fstatat,
    Statx,
    Getdents64,
    Readlinkat,
    Getxattrat,
    Lgetxattr,
    Getxattr,
    Setxattrat,
    Lsetxattr,
    Setxattr,
    Fchmodat2,
    Fchmodat,
    Chmod,
    Mkdirat,
    Unlinkat,
    Renameat2,
    Renameat,
    Fstatfs,
    Write,
    Lseek,
    Ftruncate,
    ExitGroup,
    Read,
    Utimensat,
};

// One call as it returned: a second directory and name for a renaming; a byte count or a
// descriptor's number in the result.
struct Report {
    Call call;
    int directory; // a descriptor, AT_FDCWD, or -1 for a call by path or on a descriptor alone
    const char* name;
    int toDirectory;
    const char* toName;
    long flags;
    long result;
    int error;       // errno where result < 0
    long offset = 0; // lseek's offset; the seconds utimensat sets
};

void ReportSlow(const Report& report); // keeps errno

inline long Reported(Call call, int directory, const char* name, long flags, long result, int toDirectory = -1,
                     const char* toName = nullptr) {
    if (tracing) [[unlikely]]
        ReportSlow({call, directory, name, toDirectory, toName, flags, result, result < 0 ? errno : 0});
    return result;
}

inline int Openat(int directory, const char* name, int flags, mode_t mode = 0) {
    return static_cast<int>(Reported(Call::Openat, directory, name, flags, ::openat(directory, name, flags, mode)));
}
inline int Close(int fd) {
    return static_cast<int>(Reported(Call::Close, fd, nullptr, 0, ::close(fd)));
}
inline int DuplicateAbove(int fd, int lowest) {
    return static_cast<int>(Reported(Call::Fcntl, fd, nullptr, lowest, ::fcntl(fd, F_DUPFD_CLOEXEC, lowest)));
}
inline int Fstatat(int directory, const char* name, struct stat* status, int flags) {
    return static_cast<int>(Reported(Call::Fstatat, directory, name, flags, ::fstatat(directory, name, status, flags)));
}
inline int Fstat(int fd, struct stat* status) {
    return Fstatat(fd, "", status, AT_EMPTY_PATH);
}
inline int Statx(int directory, const char* name, int flags, unsigned mask, struct statx* status) {
    return static_cast<int>(
        Reported(Call::Statx, directory, name, flags, ::statx(directory, name, flags, mask, status)));
}
inline ssize_t Getdents64(int fd, void* buffer, size_t size) {
    return Reported(Call::Getdents64, fd, nullptr, 0, ::getdents64(fd, buffer, size));
}
inline ssize_t Readlinkat(int directory, const char* name, char* text, size_t size) {
    return Reported(Call::Readlinkat, directory, name, 0, ::readlinkat(directory, name, text, size));
}
inline int Mkdirat(int directory, const char* name, mode_t mode) {
    return static_cast<int>(Reported(Call::Mkdirat, directory, name, 0, ::mkdirat(directory, name, mode)));
}
inline int Unlinkat(int directory, const char* name, int flags) {
    return static_cast<int>(Reported(Call::Unlinkat, directory, name, flags, ::unlinkat(directory, name, flags)));
}
inline int Renameat2(int from, const char* fromName, int to, const char* toName, unsigned flags) {
    return static_cast<int>(Reported(Call::Renameat2, from, fromName, flags,
                                     ::renameat2(from, fromName, to, toName, flags), to, toName));
}
inline int Renameat(int from, const char* fromName, int to, const char* toName) {
    return static_cast<int>(
        Reported(Call::Renameat, from, fromName, 0, ::renameat(from, fromName, to, toName), to, toName));
}
inline ssize_t Write(int fd, const void* data, size_t count) {
    return Reported(Call::Write, fd, nullptr, static_cast<long>(count), ::write(fd, data, count));
}
inline off_t Lseek(int fd, off_t offset, int whence) {
    const off_t result = ::lseek(fd, offset, whence);
    if (tracing) [[unlikely]]
        ReportSlow({Call::Lseek, fd, nullptr, -1, nullptr, whence, result, result < 0 ? errno : 0, offset});
    return result;
}
inline ssize_t Read(int fd, void* data, size_t count) {
    return Reported(Call::Read, fd, nullptr, static_cast<long>(count), ::read(fd, data, count));
}
// The modification time alone, whole seconds (futimens, which the kernel makes utimensat).
inline int SetModificationTime(int fd, time_t seconds) {
    const struct timespec times[2] = {{0, UTIME_OMIT}, {seconds, 0}};
    const int result = ::futimens(fd, times);
    if (tracing) [[unlikely]]
        ReportSlow({Call::Utimensat, fd, nullptr, -1, nullptr, 0, result, result < 0 ? errno : 0, seconds});
    return result;
}
inline int Ftruncate(int fd, off_t length) {
    return static_cast<int>(Reported(Call::Ftruncate, fd, nullptr, static_cast<long>(length), ::ftruncate(fd, length)));
}

// The calls by number that the C library may not know yet, and the ones by path.
long Getxattrat(int directory, const char* name, const char* attribute, void* value, size_t size);
long Setxattrat(int directory, const char* name, const char* attribute, const void* value, size_t size);
long Fchmodat2(int directory, const char* name, mode_t mode);
int Fchmodat(int directory, const char* name, mode_t mode); // the C library's, with AT_SYMLINK_NOFOLLOW
ssize_t Lgetxattr(const char* path, const char* attribute, void* value, size_t size);
ssize_t Getxattr(const char* path, const char* attribute, void* value, size_t size);
int Lsetxattr(const char* path, const char* attribute, const void* value, size_t size);
int Setxattr(const char* path, const char* attribute, const void* value, size_t size);
int Chmod(const char* path, mode_t mode);
int Fstatfs(int fd, struct statfs* figures);
[[noreturn]] void ExitGroup(int code);

} // namespace sys
} // namespace host
