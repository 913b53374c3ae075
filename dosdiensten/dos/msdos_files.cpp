// The file functions of interrupt 21h: create, open, close, read, write, erase, position, attributes,
// rename, time stamp.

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
    return {error ? uint16_t(0) : r.ax, error};
}

Result<uint16_t> OpenFile(const char* name, uint8_t access) {
    Registers r;
    r.ax = static_cast<uint16_t>(FunctionAx(kOpenFile) | access);
    r.dx = Near(name);
    const uint16_t error = CallDos(r);
    return {error ? uint16_t(0) : r.ax, error};
}

Status CloseHandle(uint16_t handle) {
    Registers r;
    r.ax = FunctionAx(kCloseHandle);
    r.bx = handle;
    return {CallDos(r)};
}

Result<uint16_t> ReadHandle(uint16_t handle, void* data, uint16_t count) {
    Registers r;
    r.ax = FunctionAx(kReadHandle);
    r.bx = handle;
    r.cx = count;
    r.dx = Near(data);
    const uint16_t error = CallDos(r);
    return {error ? uint16_t(0) : r.ax, error};
}

Result<uint16_t> WriteHandle(uint16_t handle, const void* data, uint16_t count) {
    Registers r;
    r.ax = FunctionAx(kWriteHandle);
    r.bx = handle;
    r.cx = count;
    r.dx = Near(data);
    const uint16_t error = CallDos(r);
    return {error ? uint16_t(0) : r.ax, error};
}

Status DeleteFile(const char* name) {
    Registers r;
    r.ax = FunctionAx(kDeleteFile);
    r.dx = Near(name);
    return {CallDos(r)};
}

Result<uint32_t> MovePointer(uint16_t handle, uint8_t origin, uint32_t offset) {
    Registers r;
    r.ax = static_cast<uint16_t>(FunctionAx(kMovePointer) | origin);
    r.bx = handle;
    r.cx = static_cast<uint16_t>(offset >> 16);
    r.dx = static_cast<uint16_t>(offset);
    const uint16_t error = CallDos(r);
    return {error ? 0 : uint32_t(r.dx) << 16 | r.ax, error};
}

Result<uint16_t> GetAttributes(const char* name) {
    Registers r;
    r.ax = FunctionAx(kGetAttributes);
    r.dx = Near(name);
    const uint16_t error = CallDos(r);
    return {error ? uint16_t(0) : r.cx, error};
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

Result<uint32_t> GetFileTime(uint16_t handle) {
    Registers r;
    r.ax = FunctionAx(kGetFileTime);
    r.bx = handle;
    const uint16_t error = CallDos(r);
    return {error ? 0 : uint32_t(r.dx) << 16 | r.cx, error}; // DX the date, CX the time
}

Status SetFileTime(uint16_t handle, uint32_t stamp) {
    Registers r;
    r.ax = FunctionAx(kSetFileTime);
    r.bx = handle;
    r.cx = static_cast<uint16_t>(stamp);
    r.dx = static_cast<uint16_t>(stamp >> 16);
    return {CallDos(r)};
}

} // namespace msdos
