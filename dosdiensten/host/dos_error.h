#pragma once

// The one place where a host error becomes an MS-DOS error number.

#include <stdint.h>

namespace host {

enum class Missing : uint8_t {
    File, // a missing entry is "file not found", 2
    Path, // a missing entry is "path not found", 3
};

// The critical errors: 150 plus the device error code (below function 39h the call fails with FFFFh).
constexpr uint8_t WriteProtected = 0;  // 150
constexpr uint8_t NotReady = 2;        // 152
constexpr uint8_t GeneralFailure = 12; // 162
uint16_t CriticalError(uint8_t deviceCode, uint8_t function);

// function: the MS-DOS function number the call stands for (a critical error below 39h is FFFFh).
uint16_t DosErrorFromHost(int hostErrno, uint8_t function, Missing missing);

} // namespace host
