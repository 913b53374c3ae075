// The file functions of interrupt 21h: create, open, close, write, erase, attributes, rename.

#include "dosdiensten/dos/call_dos.h"
#include "dosdiensten/msdos.h"

namespace msdos {

using dos::CallDos;
using dos::Near;
using dos::Registers;

Result<uint16_t> CreateFile(const char* name, uint16_t attributes) {
    Registers r;
    r.ax = FunctionAx(kCreateFile);
    r.cx = attributes;
    r.dx = Near(name);
    const uint16_t error = CallDos(r);
    if (error != kNoError)
        return Failure{error};
    return r.ax;
}

Result<uint16_t> OpenFile(const char* name, uint8_t access) {
    Registers r;
    r.ax = static_cast<uint16_t>(FunctionAx(kOpenFile) | access);
    r.dx = Near(name);
    const uint16_t error = CallDos(r);
    if (error != kNoError)
        return Failure{error};
    return r.ax;
}

Status CloseHandle(uint16_t handle) {
    Registers r;
    r.ax = FunctionAx(kCloseHandle);
    r.bx = handle;
    return {CallDos(r)};
}

Result<uint16_t> WriteHandle(uint16_t handle, const void* data, uint16_t count) {
    Registers r;
    r.ax = FunctionAx(kWriteHandle);
    r.bx = handle;
    r.cx = count;
    r.dx = Near(data);
    const uint16_t error = CallDos(r);
    if (error != kNoError)
        return Failure{error};
    return r.ax;
}

Status DeleteFile(const char* name) {
    Registers r;
    r.ax = FunctionAx(kDeleteFile);
    r.dx = Near(name);
    return {CallDos(r)};
}

Result<uint16_t> GetAttributes(const char* name) {
    Registers r;
    r.ax = FunctionAx(kGetAttributes);
    r.dx = Near(name);
    const uint16_t error = CallDos(r);
    if (error != kNoError)
        return Failure{error};
    return r.cx;
}

Status SetAttributes(const char* name, uint16_t attributes) {
    Registers r;
    r.ax = FunctionAx(kSetAttributes);
    r.cx = attributes;
    r.dx = Near(name);
    return {CallDos(r)};
}

Status RenameFile(const char* from, const char* to) {
    Registers r;
    r.ax = FunctionAx(kRenameFile);
    r.dx = Near(from);
    r.di = Near(to); // ES:DI; ES is the program's segment
    return {CallDos(r)};
}

} // namespace msdos
