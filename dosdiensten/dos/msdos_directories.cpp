// The drive and directory functions of interrupt 21h.

#include "dosdiensten/dos/call_dos.h"
#include "dosdiensten/msdos.h"

namespace msdos {

using dos::CallDos;
using dos::Near;
using dos::Registers;

void SelectDrive(uint8_t drive) {
    Registers r;
    r.ax = FunctionAx(kSelectDrive);
    r.dx = drive;
    (void)CallDos(r);
}

uint8_t CurrentDrive() {
    Registers r;
    r.ax = FunctionAx(kCurrentDrive);
    (void)CallDos(r);
    return static_cast<uint8_t>(r.ax);
}

DriveFigures GetDriveFigures(uint8_t drive) {
    Registers r;
    r.ax = FunctionAx(kGetDriveFigures);
    r.dx = drive;
    if (CallDos(r) != 0)
        return {kInvalidDriveSectors, 0, 0, 0};
    return {r.ax, r.bx, r.cx, r.dx};
}

Status MakeDirectory(const char* path) {
    Registers r;
    r.ax = FunctionAx(kMakeDirectory);
    r.dx = Near(path);
    return {CallDos(r)};
}

Status RemoveDirectory(const char* path) {
    Registers r;
    r.ax = FunctionAx(kRemoveDirectory);
    r.dx = Near(path);
    return {CallDos(r)};
}

Status ChangeDirectory(const char* path) {
    Registers r;
    r.ax = FunctionAx(kChangeDirectory);
    r.dx = Near(path);
    return {CallDos(r)};
}

Status GetCurrentDirectory(uint8_t drive, char (&directory)[64]) {
    Registers r;
    r.ax = FunctionAx(kGetCurrentDirectory);
    r.dx = drive;
    r.si = Near(directory);
    const uint16_t error = CallDos(r);
    if (error)
        directory[0] = 0;
    return {error};
}

} // namespace msdos
