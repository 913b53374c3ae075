// Host errors as DOS error numbers, as a table.
#include <errno.h>
#include <gtest/gtest.h>

#include "dosdiensten/host/disk/dos_error.h"

namespace {

// The second argument decides some rows: ENOENT gives 2 for a missing file but 3 for a missing
// path, and ELOOP gives 5 or 3. EEXIST gives 5 for both, and 0 stays 0.
TEST(DosErrorFromHost, EachHostErrorHasItsDosNumber) {
    using host::Missing;
    struct Case {
        int hostErrno;
        Missing missing;
        uint16_t dos;
    } cases[] = {
        {ENOENT, Missing::File, 2},      {ENOENT, Missing::Path, 3},    {ENOTDIR, Missing::File, 3},
        {ELOOP, Missing::File, 5},       {ELOOP, Missing::Path, 3},     {EMFILE, Missing::File, 4},
        {ENFILE, Missing::File, 4},      {EACCES, Missing::File, 5},    {EPERM, Missing::File, 5},
        {EEXIST, Missing::Path, 5},      {EEXIST, Missing::File, 5},    {ENOTEMPTY, Missing::Path, 5},
        {EBADF, Missing::File, 6},       {ENOMEM, Missing::File, 8},    {EXDEV, Missing::File, 17},
        {ENOTSUP, Missing::File, 5}, // the file system cannot keep the attribute
        {EROFS, Missing::File, 150},     {EIO, Missing::File, 162},     {ENOMEDIUM, Missing::Path, 152},
        {0, Missing::File, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(host::DosErrorFromHost(c.hostErrno, c.missing), c.dos)
            << "errno " << c.hostErrno << (c.missing == Missing::File ? " for a file" : " for a path");
}

// EPROTO stands in no row of the table above. It must come out as 31, so that a caller can tell it
// from the 5 of EACCES and EPERM.
TEST(DosErrorFromHost, AnUnknownErrorIsNoBlanketAccessDenied) {
    EXPECT_EQ(host::DosErrorFromHost(EPROTO, host::Missing::File), 31);
}

} // namespace
