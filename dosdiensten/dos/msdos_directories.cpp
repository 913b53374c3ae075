// The drive and directory functions of interrupt 21h. The registers of each are those of
// dos_registers.h.

#include "dosdiensten/dos/call_dos.h"
#include "dosdiensten/msdos.h"

namespace msdos {

using dos::CallDos;
using dos::Registers;

// DOS reports no error for this function, so the result is dropped; CurrentDrive shows whether the
// switch took effect.
void SelectDrive(uint8_t drive) {
    Registers r;
    LoadCall<kSelectDrive>(r, drive);
    (void)CallDos(r);
}

uint8_t CurrentDrive() {
    Registers r;
    LoadCall<kCurrentDrive>(r);
    (void)CallDos(r);
    return static_cast<uint8_t>(TakeResult<kCurrentDrive>(r));
}

// Here DOS takes 0 for the current drive and 1 for A; for SelectDrive and CurrentDrive 0 is A.
DriveFigures GetDriveFigures(uint8_t drive) {
    Registers r;
    LoadCall<kGetDriveFigures>(r, drive);
    // A critical error gives FFFFh here, not a number of its own, so the failure travels in the
    // first figure.
    if (CallDos(r) != 0)
        return {kInvalidDriveSectors, 0, 0, 0};
    return {TakeResult<kGetDriveFigures, 0>(r), TakeResult<kGetDriveFigures, 1>(r),
            TakeResult<kGetDriveFigures, 2>(r), TakeResult<kGetDriveFigures, 3>(r)};
}

Status MakeDirectory(const char* path) {
    Registers r;
    LoadCall<kMakeDirectory>(r, path);
    return {CallDos(r)};
}

Status RemoveDirectory(const char* path) {
    Registers r;
    LoadCall<kRemoveDirectory>(r, path);
    return {CallDos(r)};
}

Status ChangeDirectory(const char* path) {
    Registers r;
    LoadCall<kChangeDirectory>(r, path);
    return {CallDos(r)};
}

Status GetCurrentDirectory(uint8_t drive, char (&directory)[msdos::kCurrentDirectorySize]) {
    Registers r;
    LoadCall<kGetCurrentDirectory>(r, drive, directory);
    const uint16_t error = CallDos(r);
    // A failed call leaves an empty string, so the buffer can be read whatever the status.
    if (error)
        directory[0] = 0;
    return {error};
}

} // namespace msdos
