#pragma once

// The one place where a host error becomes an MS-DOS error number.

#include <stdint.h>

namespace host {

enum class Missing : uint8_t {
    File, // a missing entry is "file not found", 2
    Path, // a missing entry is "path not found", 3
};

// function: the MS-DOS function the call stands for (kCreateFile, kSetAttributes, ...); a critical
// error below 39h gives FFFFh.
uint16_t DosErrorFromHost(int hostErrno, uint16_t function, Missing missing);

} // namespace host
