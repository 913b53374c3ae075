#pragma once

// The DOS attribute byte of a host entry: user.DOSATTRIB where the file has it, else derived. The
// entry is named by an open directory and its name there, and no call follows a link in that name:
// getxattrat and setxattrat where the kernel has them (Linux 6.13 and later), else the l* calls on
// the entry named through the directory's /proc/self/fd link, and fchmodat with AT_SYMLINK_NOFOLLOW.

#include <stddef.h>
#include <stdint.h>

#include "dosdiensten/msdos.h"

namespace host {

// Where none is stored, the fallbacks from the entry's type and mode (its st_mode) and from
// shownName, the name DOS sees it by (a link's own; nullptr: name), which gives Hidden when it begins
// with a dot. As none stored count: a file system that keeps none, an attribute one may not read (a
// file of another's that one may not read), and a value that is no form the layer knows (longer than
// any, not "0x" and digits, a number beyond 32 bits). Other host errors fail, as 4300h gives them. An
// empty name is the open directory itself.
msdos::Result<uint8_t> ReadDosAttributes(int directoryFd, const char* name, uint32_t mode,
                                         const char* shownName = nullptr);
// The same, the entry's st_mode read first.
msdos::Result<uint8_t> ReadDosAttributes(int directoryFd, const char* name);
// Writes user.DOSATTRIB and keeps the owner-write bit in step with ReadOnly (kAccessDenied when the
// file system cannot keep the attribute, or the name is a link). Directory is set from the entry's
// type.
msdos::Status WriteDosAttributes(int directoryFd, const char* name, uint8_t attributes);

// The attribute bits of a user.DOSATTRIB value: "0x" and hexadecimal digits, with or without a
// terminating zero or followed by more bytes; false when the value has no such text, or its number
// does not fit in 32 bits.
bool ParseDosAttributeText(const uint8_t* value, size_t length, uint8_t& attributes);

} // namespace host
