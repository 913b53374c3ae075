// DOS attributes kept in the extended attribute user.DOSATTRIB, in the text form "0x" + hex digits.
#include "dosdiensten/host/attributes.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <vector>

#include "dosdiensten/host/dos_error.h"

namespace host {

namespace {

constexpr const char* kAttributeName = "user.DOSATTRIB";

bool NameBeginsWithDot(const char* hostPath) {
    const char* slash = strrchr(hostPath, '/');
    const char* name = slash != nullptr ? slash + 1 : hostPath;
    return name[0] == '.';
}

// getxattrat came with Linux 6.13; the C library may not know it yet.
#ifndef SYS_getxattrat
#define SYS_getxattrat 464 // the number on every architecture but alpha
#endif

struct XattrArgs {
    alignas(8) uint64_t value;
    uint32_t size;
    uint32_t flags;
};

bool throughProc = false;

// user.DOSATTRIB of the entry of that name in an open directory. Through /proc the directory's own
// link leads to it without a path walk; only the entry's name is looked up.
ssize_t GetAttributeAt(int directoryFd, const char* name, bool followLink, void* value, size_t size) {
    if (!throughProc) {
        XattrArgs args = {reinterpret_cast<uintptr_t>(value), static_cast<uint32_t>(size), 0};
        long got = syscall(SYS_getxattrat, directoryFd, name, followLink ? 0 : AT_SYMLINK_NOFOLLOW,
                           kAttributeName, &args, sizeof args);
        if (got >= 0 || errno != ENOSYS)
            return got;
        throughProc = true; // a kernel before 6.13
    }
    static constexpr char kPrefix[] = "/proc/self/fd/";
    char path[sizeof kPrefix + 10 + 1 + NAME_MAX];
    size_t at = sizeof kPrefix - 1;
    memcpy(path, kPrefix, at);
    char digits[10];
    size_t digitCount = 0;
    for (unsigned number = static_cast<unsigned>(directoryFd); digitCount == 0 || number != 0; number /= 10)
        digits[digitCount++] = static_cast<char>('0' + number % 10);
    while (digitCount > 0)
        path[at++] = digits[--digitCount];
    path[at++] = '/';
    size_t length = strlen(name);
    if (length > NAME_MAX) {
        errno = ENAMETOOLONG;
        return -1;
    }
    memcpy(path + at, name, length + 1);
    return followLink ? getxattr(path, kAttributeName, value, size)
                      : lgetxattr(path, kAttributeName, value, size);
}

// Reads the value with get(buffer, size), which returns what getxattr returns, and makes the
// attribute byte of it or of the fallbacks.
template <class Get> msdos::Result<uint8_t> ReadWith(Get get, uint32_t mode, bool nameBeginsWithDot) {
    bool directory = S_ISDIR(mode);
    uint8_t value[256];
    ssize_t length = get(value, sizeof value);
    int error = length < 0 ? errno : 0;
    std::vector<uint8_t> large;
    const uint8_t* bytes = value;
    if (error == ERANGE) {
        // A longer binary record, beginning with the text.
        ssize_t size = get(nullptr, 0);
        if (size > 0) {
            large.resize(static_cast<size_t>(size));
            length = get(large.data(), large.size());
            bytes = large.data();
        } else {
            length = size; // 0: emptied in between
        }
        error = length < 0 ? errno : 0;
    }
    // ENODATA: the file has none; ENOTSUP: its file system keeps none. Both leave the fallbacks.
    if (error != 0 && error != ENODATA && error != ENOTSUP)
        return {0, DosErrorFromHost(error, msdos::kGetAttributes, Missing::File)};
    uint8_t attributes;
    if (length > 0 && ParseDosAttributeText(bytes, static_cast<size_t>(length), attributes)) {
        attributes = static_cast<uint8_t>(attributes & ~Directory);
        return {directory ? static_cast<uint8_t>(attributes | Directory) : attributes, msdos::kNoError};
    }
    attributes = 0;
    if (directory)
        attributes |= Directory;
    if ((mode & S_IWUSR) == 0)
        attributes |= ReadOnly;
    if (nameBeginsWithDot)
        attributes |= Hidden;
    if (S_ISREG(mode))
        attributes |= Archive;
    return {attributes, msdos::kNoError};
}

} // namespace

bool ParseDosAttributeText(const uint8_t* value, size_t length, uint8_t& attributes) {
    if (length < 3 || value[0] != '0' || (value[1] != 'x' && value[1] != 'X'))
        return false;
    uint32_t bits = 0;
    size_t digits = 0;
    for (size_t i = 2; i < length && digits < 8; ++i, ++digits) {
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
    }
    if (digits == 0)
        return false;
    attributes = static_cast<uint8_t>(bits & msdos::kAttributeBits);
    return true;
}

msdos::Result<uint8_t> ReadDosAttributes(const char* hostPath) {
    struct stat status;
    if (stat(hostPath, &status) != 0)
        return {0, DosErrorFromHost(errno, msdos::kGetAttributes, Missing::File)};
    return ReadDosAttributes(hostPath, status.st_mode);
}

msdos::Result<uint8_t> ReadDosAttributes(const char* hostPath, uint32_t mode) {
    return ReadWith([&](void* value, size_t size) { return getxattr(hostPath, kAttributeName, value, size); },
                    mode, NameBeginsWithDot(hostPath));
}

msdos::Result<uint8_t> ReadDosAttributesAt(int directoryFd, const char* name, uint32_t mode,
                                           bool followLink) {
    return ReadWith(
        [&](void* value, size_t size) { return GetAttributeAt(directoryFd, name, followLink, value, size); },
        mode, name[0] == '.');
}

void ReadAttributesThroughProc(bool always) {
    throughProc = always;
}

msdos::Status WriteDosAttributes(const char* hostPath, uint8_t attributes) {
    struct stat status;
    if (stat(hostPath, &status) != 0)
        return {DosErrorFromHost(errno, msdos::kSetAttributes, Missing::File)};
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
    if ((mode & S_IWUSR) == 0 && chmod(hostPath, mode | S_IWUSR) == 0)
        current = mode | S_IWUSR;
    char text[8];
    int length = snprintf(text, sizeof text, "0x%x", attributes);
    if (setxattr(hostPath, kAttributeName, text, static_cast<size_t>(length), 0) != 0) {
        const int error = errno;
        if (current != mode)
            chmod(hostPath, mode);
        return {DosErrorFromHost(error, msdos::kSetAttributes, Missing::File)};
    }
    if (wanted != current && chmod(hostPath, wanted) != 0)
        return {DosErrorFromHost(errno, msdos::kSetAttributes, Missing::File)};
    return {msdos::kNoError};
}

} // namespace host
