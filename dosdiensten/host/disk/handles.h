#pragma once

// The process's table of 20 DOS handles. 0, 1 and 2 stand for the process's standard input, output
// and error; 3 (auxiliary device) and 4 (printer) for devices with nothing attached, which take
// every byte written and keep none. The layer's own descriptors stay clear of 0, 1 and 2.

#include <stdint.h>

#include "dosdiensten/msdos.h"

namespace host {

constexpr uint16_t HandleCount = 20;

enum class HandleKind : uint8_t {
    Free,
    HostFile, // a host descriptor
    NoDevice, // written bytes vanish
    VolumeFile, // a file of a volume drive: the drive above the volume's handle number in descriptor
};

struct Handle {
    HandleKind kind;
    uint8_t access; // the DOS access code: 0 reading, 1 writing, 2 both
    int descriptor;
};

// The next free number for an open host descriptor, or 4 (no handle left); the descriptor is then
// closed, so that a caller need not.
msdos::Result<uint16_t> TakeHandle(int descriptor, uint8_t access);

// The next free number for a handle of a volume drive's volume, or 4 (no handle left).
msdos::Result<uint16_t> TakeVolumeHandle(uint8_t drive, uint8_t volumeHandle, uint8_t access);

// The open handle of that number, or nullptr (error 6).
const Handle* FindHandle(uint16_t number);
// 3Eh's work: the handle released and the layer's descriptor behind it closed.
msdos::Status ReleaseHandle(uint16_t number);


} // namespace host
