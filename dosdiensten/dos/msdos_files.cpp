// The file functions of interrupt 21h: create, open, close, read, write, erase, position, attributes,
// rename, time stamp. The registers of each are those of dos_registers.h.

#include "dosdiensten/dos/call_dos.h"
#include "dosdiensten/msdos.h"

namespace msdos {

using dos::CallDos;
using dos::Registers;

// An existing file of that name is emptied, not refused; the caller closes the handle.
Result<uint16_t> CreateFile(const char* name, uint16_t attributes) {
    Registers r;
    LoadCall<kCreateFile>(r, name, attributes);
    const uint16_t error = CallDos(r);
    // Checked before the result is taken, since after a failure AX holds no handle. A drive not
    // ready, device code 2, arrives here as 150 + 2 = 152.
    if (error != kNoError)
        return Failure{error};
    return TakeResult<kCreateFile>(r);
}

Result<uint16_t> OpenFile(const char* name, uint8_t access) {
    Registers r;
    LoadCall<kOpenFile>(r, name, access);
    const uint16_t error = CallDos(r);
    if (error != kNoError)
        return Failure{error};
    return TakeResult<kOpenFile>(r);
}

Status CloseHandle(uint16_t handle) {
    Registers r;
    LoadCall<kCloseHandle>(r, handle);
    return {CallDos(r)};
}

// Fewer bytes than count is no failure: with 100 bytes left, a count of 512 gives 100, and the
// next read 0.
Result<uint16_t> ReadHandle(uint16_t handle, void* data, uint16_t count) {
    Registers r;
    LoadCall<kReadHandle>(r, handle, data, count);
    const uint16_t error = CallDos(r);
    if (error != kNoError)
        return Failure{error};
    return TakeResult<kReadHandle>(r);
}

// A full disk is no error to DOS: the call succeeds with fewer bytes than count, so the caller
// must compare the two.
Result<uint16_t> WriteHandle(uint16_t handle, const void* data, uint16_t count) {
    Registers r;
    LoadCall<kWriteHandle>(r, handle, data, count);
    const uint16_t error = CallDos(r);
    if (error != kNoError)
        return Failure{error};
    return TakeResult<kWriteHandle>(r);
}

Status DeleteFile(const char* name) {
    Registers r;
    LoadCall<kDeleteFile>(r, name);
    return {CallDos(r)};
}

// The result is the new position from the file's start, so origin 2 with offset 0 gives its size.
Result<uint32_t> MovePointer(uint16_t handle, uint8_t origin, uint32_t offset) {
    Registers r;
    LoadCall<kMovePointer>(r, handle, origin, offset);
    const uint16_t error = CallDos(r);
    if (error != kNoError)
        return Failure{error};
    return TakeResult<kMovePointer>(r);
}

Result<uint16_t> GetAttributes(const char* name) {
    Registers r;
    LoadCall<kGetAttributes>(r, name);
    const uint16_t error = CallDos(r);
    if (error != kNoError)
        return Failure{error};
    return TakeResult<kGetAttributes>(r);
}

Status SetAttributes(const char* name, uint16_t attributes) {
    Registers r;
    LoadCall<kSetAttributes>(r, name, attributes);
    return {CallDos(r)};
}

// Both names must be on one drive; with different directories the file moves.
Status RenameFile(const char* from, const char* to) {
    Registers r;
    LoadCall<kRenameFile>(r, from, to); // ES:DI; ES is the program's segment
    return {CallDos(r)};
}

Result<uint32_t> GetFileTime(uint16_t handle) {
    Registers r;
    LoadCall<kGetFileTime>(r, handle);
    const uint16_t error = CallDos(r);
    if (error != kNoError)
        return Failure{error};
    return TakeResult<kGetFileTime>(r);
}

// A later write makes DOS stamp the file anew, so this belongs after the last write and before
// CloseHandle.
Status SetFileTime(uint16_t handle, uint32_t stamp) {
    Registers r;
    LoadCall<kSetFileTime>(r, handle, stamp);
    return {CallDos(r)};
}

} // namespace msdos
