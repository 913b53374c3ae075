// Host errors as DOS error numbers, as a table.
#include <errno.h>
#include <gtest/gtest.h>

#include "dosdiensten/host/disk/dos_error.h"

namespace {

TEST(DosErrorFromHost, EachHostErrorHasItsDosNumber) {
    using host::Missing;
    struct Case {
        int hostErrno;
        uint8_t function;
        Missing missing;
        uint16_t dos;
    } cases[] = {
        {ENOENT, 0x3D, Missing::File, 2},      {ENOENT, 0x3B, Missing::Path, 3},
        {ENOTDIR, 0x3D, Missing::File, 3},     {EMFILE, 0x3D, Missing::File, 4},
        {ENFILE, 0x3C, Missing::File, 4},      {EACCES, 0x3D, Missing::File, 5},
        {EPERM, 0x41, Missing::File, 5},       {EEXIST, 0x39, Missing::Path, 5},
        {ENOTEMPTY, 0x3A, Missing::Path, 5},   {EBADF, 0x3E, Missing::File, 6},
        {ENOMEM, 0x3D, Missing::File, 8},      {EXDEV, 0x56, Missing::File, 17},
        {ENOTSUP, 0x43, Missing::File, 5}, // the file system cannot keep the attribute
        {EROFS, 0x3C, Missing::File, 150},     {EROFS, 0x36, Missing::File, 0xFFFF},
        {EIO, 0x40, Missing::File, 162},       {EIO, 0x0E, Missing::File, 0xFFFF},
        {ENOMEDIUM, 0x3B, Missing::Path, 152}, {0, 0x3D, Missing::File, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(host::DosErrorFromHost(c.hostErrno, c.function, c.missing), c.dos)
            << "errno " << c.hostErrno << " function " << int(c.function);
}

TEST(DosErrorFromHost, AnUnknownErrorIsNoBlanketAccessDenied) {
    EXPECT_EQ(host::DosErrorFromHost(EPROTO, 0x3D, host::Missing::File), 31);
}

} // namespace
