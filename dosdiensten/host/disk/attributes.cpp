// DOS attributes kept in the extended attribute user.DOSATTRIB, in the text form "0x" + hex digits.
#include "dosdiensten/host/disk/attributes.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "dosdiensten/host/disk/dos_error.h"
#include "dosdiensten/host/disk/for_tests.h"
#include "dosdiensten/host/trace/system_calls.h"

namespace host {

namespace {

constexpr const char* kAttributeName = "user.DOSATTRIB";

bool useProcPaths = false;
bool noXattrAt = false;   // the kernel said ENOSYS
bool noFchmodat2 = false; // the same

// The entry through the directory's /proc/self/fd link; an empty name is the directory itself. A
// name is one component, so the path has a bound of its own and needs no memory of the heap.
struct ProcPath {
    ProcPath(int directoryFd, const char* name) {
        const int length = snprintf(
            text, sizeof text, name[0] != 0 ? "/proc/self/fd/%d/%s" : "/proc/self/fd/%d", directoryFd, name);
        fits = length >= 0 && static_cast<size_t>(length) < sizeof text;
        if (!fits)
            errno = ENAMETOOLONG;
    }
    char text[32 + NAME_MAX];
    bool fits;
};

// The calls relative to the directory name an entry in it; the directory itself (an O_PATH
// descriptor, which they refuse) goes through /proc.
bool ByXattrAt(const char* name) {
    return name[0] != 0 && !useProcPaths && !noXattrAt;
}

// getxattr of the entry: the value's length, or -1 and errno.
ssize_t GetAttributeAt(int directoryFd, const char* name, void* value, size_t size) {
    if (ByXattrAt(name)) {
        long length = sys::Getxattrat(directoryFd, name, kAttributeName, value, size);
        // EPERM: a filter that refuses calls it does not know; the other way gives the real answer.
        if (length >= 0 || (errno != ENOSYS && errno != EPERM))
            return length;
        noXattrAt = noXattrAt || errno == ENOSYS;
    }
    // The l* calls leave a link at the name unfollowed; the /proc link to the directory is followed.
    const ProcPath path(directoryFd, name);
    if (!path.fits)
        return -1;
    return name[0] != 0 ? sys::Lgetxattr(path.text, kAttributeName, value, size)
                        : sys::Getxattr(path.text, kAttributeName, value, size);
}

int SetAttributeAt(int directoryFd, const char* name, const void* value, size_t size) {
    if (ByXattrAt(name)) {
        long done = sys::Setxattrat(directoryFd, name, kAttributeName, value, size);
        if (done == 0 || (errno != ENOSYS && errno != EPERM))
            return static_cast<int>(done);
        noXattrAt = noXattrAt || errno == ENOSYS;
    }
    const ProcPath path(directoryFd, name);
    if (!path.fits)
        return -1;
    return name[0] != 0 ? sys::Lsetxattr(path.text, kAttributeName, value, size)
                        : sys::Setxattr(path.text, kAttributeName, value, size);
}

int ChangeModeAt(int directoryFd, const char* name, mode_t mode) {
    if (name[0] == 0) {
        const ProcPath path(directoryFd, name);
        return path.fits ? sys::Chmod(path.text, mode) : -1;
    }
    if (!useProcPaths && !noFchmodat2) {
        long done = sys::Fchmodat2(directoryFd, name, mode);
        if (done == 0 || (errno != ENOSYS && errno != EPERM))
            return static_cast<int>(done);
        noFchmodat2 = noFchmodat2 || errno == ENOSYS;
    }
    return sys::Fchmodat(directoryFd, name, mode); // through /proc in the C library
}

int StatusAt(int directoryFd, const char* name, struct stat& status) {
    return sys::Fstatat(directoryFd, name, &status, name[0] != 0 ? AT_SYMLINK_NOFOLLOW : AT_EMPTY_PATH);
}

// A value as getxattr gives it: the text first. The forms the layer knows (the text, and an older
// file server's binary record after it) are far shorter than the buffer; a longer value is none of
// them.
struct AttributeValue {
    uint8_t bytes[256];
    ssize_t length = -1;
    int error = 0;
};

template <class Get> void ReadValue(AttributeValue& value, Get get) {
    value.length = get(value.bytes, sizeof value.bytes);
    value.error = value.length < 0 ? errno : 0;
}

// The attributes from a value read, or the fallbacks where none is stored.
msdos::Result<uint8_t> Interpret(const AttributeValue& value, uint32_t mode, const char* shownName) {
    // As none stored: ENODATA, the file has none; ENOTSUP, its file system keeps none; EACCES, one
    // may not read the file's attributes (a file of another's that one may not read); ERANGE, a
    // value longer than any form the layer knows. The file is then listed as the host lists it.
    const int error = value.error;
    if (error != 0 && error != ENODATA && error != ENOTSUP && error != EACCES && error != ERANGE)
        return msdos::Failure{DosErrorFromHost(error, Missing::File)};
    bool directory = S_ISDIR(mode);
    uint8_t attributes;
    if (value.length > 0 &&
        ParseDosAttributeText(value.bytes, static_cast<size_t>(value.length), attributes)) {
        attributes = static_cast<uint8_t>(attributes & ~Directory);
        return directory ? static_cast<uint8_t>(attributes | Directory) : attributes;
    }
    attributes = 0;
    if (directory)
        attributes |= Directory;
    if ((mode & S_IWUSR) == 0)
        attributes |= ReadOnly;
    if (shownName[0] == '.')
        attributes |= Hidden;
    if (S_ISREG(mode))
        attributes |= Archive;
    return attributes;
}

} // namespace

void UseProcPathsForAttributes(bool use) {
    useProcPaths = use;
}

bool ParseDosAttributeText(const uint8_t* value, size_t length, uint8_t& attributes) {
    if (length < 3 || value[0] != '0' || (value[1] != 'x' && value[1] != 'X'))
        return false;
    // The whole number, however many digits: leading zeros change nothing, and a number beyond the
    // 32 bits of the attribute word other layers keep is none stored.
    uint64_t bits = 0;
    size_t digits = 0;
    for (size_t i = 2; i < length; ++i, ++digits) {
        uint8_t c = value[i];
        uint32_t digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            break;
        bits = bits << 4 | digit;
        if (bits > 0xFFFFFFFF)
            return false;
    }
    if (digits == 0)
        return false;
    attributes = static_cast<uint8_t>(bits & msdos::kAttributeBits);
    return true;
}

msdos::Result<uint8_t> ReadDosAttributes(int directoryFd, const char* name) {
    struct stat status;
    if (StatusAt(directoryFd, name, status) != 0)
        return msdos::Failure{DosErrorFromHost(errno, Missing::File)};
    return ReadDosAttributes(directoryFd, name, status.st_mode);
}

msdos::Result<uint8_t> ReadDosAttributes(int directoryFd, const char* name, uint32_t mode,
                                         const char* shownName) {
    AttributeValue value;
    ReadValue(value,
              [&](void* bytes, size_t size) { return GetAttributeAt(directoryFd, name, bytes, size); });
    return Interpret(value, mode, shownName != nullptr ? shownName : name);
}

msdos::Status WriteDosAttributes(int directoryFd, const char* name, uint8_t attributes) {
    struct stat status;
    if (StatusAt(directoryFd, name, status) != 0)
        return {DosErrorFromHost(errno, Missing::File)};
    if (S_ISLNK(status.st_mode))
        return {msdos::kAccessDenied}; // never through a link
    bool directory = S_ISDIR(status.st_mode);
    attributes = static_cast<uint8_t>(attributes & msdos::kAttributeBits & ~Directory);
    if (directory)
        attributes |= Directory;
    // A directory keeps its write bit: a read-only DOS directory still takes new entries.
    const mode_t mode = status.st_mode & 07777;
    const mode_t wanted = directory ? mode : (attributes & ReadOnly) ? (mode & ~S_IWUSR) : (mode | S_IWUSR);
    // An owner other than root may set a user attribute only on an entry it may write: a read-only
    // one lends its write bit for the while.
    mode_t current = mode;
    if ((mode & S_IWUSR) == 0 && ChangeModeAt(directoryFd, name, mode | S_IWUSR) == 0)
        current = mode | S_IWUSR;
    char text[8];
    int length = snprintf(text, sizeof text, "0x%x", attributes);
    if (SetAttributeAt(directoryFd, name, text, static_cast<size_t>(length)) != 0) {
        const int error = errno;
        if (current != mode)
            ChangeModeAt(directoryFd, name, mode);
        return {DosErrorFromHost(error, Missing::File)};
    }
    if (wanted != current && ChangeModeAt(directoryFd, name, wanted) != 0)
        return {DosErrorFromHost(errno, Missing::File)};
    return {msdos::kNoError};
}

} // namespace host
