// DOS attributes kept in the extended attribute user.DOSATTRIB, in the text form "0x" + hex digits.
#include "dosdiensten/host/disk/attributes.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "dosdiensten/host/disk/dos_error.h"
#include "dosdiensten/host/trace/system_calls.h"

namespace host {

namespace {

constexpr const char* kAttributeName = "user.DOSATTRIB";

bool useProcPaths = false;
bool noXattrAt = false;   // the kernel said ENOSYS
bool noFchmodat2 = false; // the same

// The entry through the directory's /proc/self/fd link; an empty name is the directory itself.
std::string ProcPath(int directoryFd, const char* name) {
    std::string path = "/proc/self/fd/" + std::to_string(directoryFd);
    if (name[0] != 0)
        path.append("/").append(name);
    return path;
}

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
    std::string path = ProcPath(directoryFd, name);
    return name[0] != 0 ? sys::Lgetxattr(path.c_str(), kAttributeName, value, size)
                        : sys::Getxattr(path.c_str(), kAttributeName, value, size);
}

int SetAttributeAt(int directoryFd, const char* name, const void* value, size_t size) {
    if (ByXattrAt(name)) {
        long done = sys::Setxattrat(directoryFd, name, kAttributeName, value, size);
        if (done == 0 || (errno != ENOSYS && errno != EPERM))
            return static_cast<int>(done);
        noXattrAt = noXattrAt || errno == ENOSYS;
    }
    std::string path = ProcPath(directoryFd, name);
    return name[0] != 0 ? sys::Lsetxattr(path.c_str(), kAttributeName, value, size)
                        : sys::Setxattr(path.c_str(), kAttributeName, value, size);
}

int ChangeModeAt(int directoryFd, const char* name, mode_t mode) {
    if (name[0] == 0)
        return sys::Chmod(ProcPath(directoryFd, name).c_str(), mode);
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

// A value read whole, however long: what getxattr gives, the text first.
struct AttributeValue {
    uint8_t inPlace[256];
    std::vector<uint8_t> large;
    const uint8_t* bytes = inPlace;
    ssize_t length = -1;
    int error = 0;
};

template <class Get> void ReadValue(AttributeValue& value, Get get) {
    value.length = get(value.inPlace, sizeof value.inPlace);
    value.error = value.length < 0 ? errno : 0;
    if (value.error == ERANGE) {
        // A longer binary record, beginning with the text.
        ssize_t size = get(nullptr, 0);
        if (size > 0) {
            value.large.resize(static_cast<size_t>(size));
            value.length = get(value.large.data(), value.large.size());
            value.bytes = value.large.data();
        } else {
            value.length = size; // 0: emptied in between
        }
        value.error = value.length < 0 ? errno : 0;
    }
}

// The attributes from a value read, or the fallbacks where there is none.
msdos::Result<uint8_t> Interpret(const AttributeValue& value, uint32_t mode, const char* shownName) {
    // ENODATA: the file has none; ENOTSUP: its file system keeps none. Both leave the fallbacks.
    if (value.error != 0 && value.error != ENODATA && value.error != ENOTSUP)
        return {0, DosErrorFromHost(value.error, msdos::kGetAttributes, Missing::File)};
    bool directory = S_ISDIR(mode);
    uint8_t attributes;
    if (value.length > 0 &&
        ParseDosAttributeText(value.bytes, static_cast<size_t>(value.length), attributes)) {
        attributes = static_cast<uint8_t>(attributes & ~Directory);
        return {directory ? static_cast<uint8_t>(attributes | Directory) : attributes, msdos::kNoError};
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
    return {attributes, msdos::kNoError};
}

} // namespace

void UseProcPathsForAttributes(bool use) {
    useProcPaths = use;
}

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

msdos::Result<uint8_t> ReadDosAttributes(int directoryFd, const char* name) {
    struct stat status;
    if (StatusAt(directoryFd, name, status) != 0)
        return {0, DosErrorFromHost(errno, msdos::kGetAttributes, Missing::File)};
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
        return {DosErrorFromHost(errno, msdos::kSetAttributes, Missing::File)};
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
        return {DosErrorFromHost(error, msdos::kSetAttributes, Missing::File)};
    }
    if (wanted != current && ChangeModeAt(directoryFd, name, wanted) != 0)
        return {DosErrorFromHost(errno, msdos::kSetAttributes, Missing::File)};
    return {msdos::kNoError};
}

} // namespace host
