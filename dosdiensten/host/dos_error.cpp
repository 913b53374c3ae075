// Host errors as MS-DOS error numbers.
#include "dosdiensten/host/dos_error.h"

#include <errno.h>

namespace host {

uint16_t CriticalError(uint8_t deviceCode, uint8_t function) {
    if (function < 0x39)
        return 0xFFFF;
    return static_cast<uint16_t>(150 + deviceCode);
}

uint16_t DosErrorFromHost(int hostErrno, uint8_t function, Missing missing) {
    switch (hostErrno) {
    case 0:
        return 0;
    case ENOENT:
        return missing == Missing::File ? 2 : 3;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return 3;
    case EMFILE:
    case ENFILE:
        return 4;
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
        return 5;
    case EBADF:
        return 6;
    case ENOMEM:
        return 8;
    case EXDEV:
        return 17;
    case EROFS:
        return CriticalError(WriteProtected, function);
    case ENOMEDIUM:
    case ENXIO:
    case ENODEV:
        return CriticalError(NotReady, function);
    case EIO:
        return CriticalError(GeneralFailure, function);
    default:
        return 31; // general failure, the extended error of no critical kind
    }
}

} // namespace host
