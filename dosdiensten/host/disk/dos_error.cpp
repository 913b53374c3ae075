// Host errors as MS-DOS error numbers.
#include "dosdiensten/host/disk/dos_error.h"

#include <errno.h>

#include "dosdiensten/dos_numbers.h"

namespace host {

uint16_t DosErrorFromHost(int hostErrno, Missing missing) {
    using namespace msdos;
    switch (hostErrno) {
    case 0:
        return kNoError;
    case ENOENT:
        return missing == Missing::File ? kFileNotFound : kPathNotFound;
    case ELOOP:
        return missing == Missing::File ? kAccessDenied : kPathNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
        return kPathNotFound;
    case EMFILE:
    case ENFILE:
        return kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EEXIST:
    case ENOTEMPTY:
    case EISDIR:
    case EBUSY:
    case ETXTBSY:
    case EINVAL: // e.g. a directory renamed into itself
    case ENOSPC: // the directory can take no further entry
    case EDQUOT:
    case EFBIG:
    case EMLINK:
    case ENOTSUP: // the file system cannot keep what was asked (an extended attribute)
        return kAccessDenied;
    case EBADF:
        return kInvalidHandle;
    case ENOMEM:
        return kNotEnoughMemory;
    case EXDEV:
        return kNotSameDevice;
    case EROFS:
        return kWriteProtected;
    case ENOMEDIUM:
    case ENXIO:
    case ENODEV:
        return kDriveNotReady;
    case EIO:
        return kHardwareFailure;
    default:
        return kGeneralFailure; // of no critical kind
    }
}

bool IsNoEntryToFollow(int hostErrno) {
    return hostErrno == ENOENT || hostErrno == ENOTDIR || hostErrno == ELOOP;
}

bool IsMissingDirectory(int hostErrno) {
    return hostErrno == ENOENT || hostErrno == ENOTDIR || hostErrno == EACCES || hostErrno == ELOOP ||
           hostErrno == ENAMETOOLONG;
}

} // namespace host
