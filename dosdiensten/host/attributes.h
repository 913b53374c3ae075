#pragma once

// The DOS attribute byte of a host entry: user.DOSATTRIB where the file has it, else derived.

#include <stddef.h>
#include <stdint.h>

#include "dosdiensten/msdos.h"

namespace host {

// Where none is stored, or the file system keeps none, the fallbacks from the entry's type, mode and
// name; an attribute that is there but cannot be read is an error, as 4300h would give it.
msdos::Result<uint8_t> ReadDosAttributes(const char* hostPath);
// The same for an entry whose st_mode is already known (the search has it at hand).
msdos::Result<uint8_t> ReadDosAttributes(const char* hostPath, uint32_t mode);
// The same for the entry of that name in an open directory, read relative to it: no path is walked
// but the one name. A symbolic link is read through only where followLink says so.
msdos::Result<uint8_t> ReadDosAttributesAt(int directoryFd, const char* name, uint32_t mode, bool followLink);
// Where the kernel has getxattrat, ReadDosAttributesAt uses it, else the directory's entry under
// /proc/self/fd; true makes it take the second way always (for tests, which cover both).
void ReadAttributesThroughProc(bool always);
// Writes user.DOSATTRIB and keeps the owner-write bit in step with ReadOnly (kAccessDenied when the
// file system cannot keep the attribute). Directory is set from the entry's type.
msdos::Status WriteDosAttributes(const char* hostPath, uint8_t attributes);

// The attribute bits of a user.DOSATTRIB value: "0x" and hexadecimal digits, with or without a
// terminating zero or followed by more bytes; false when the value has no such text.
bool ParseDosAttributeText(const uint8_t* value, size_t length, uint8_t& attributes);

} // namespace host
