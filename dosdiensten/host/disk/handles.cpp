#include "dosdiensten/host/disk/handles.h"
#include "dosdiensten/host/trace/system_calls.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include "dosdiensten/host/disk/dos_error.h"
#include "dosdiensten/host/disk/for_tests.h"
#include "dosdiensten/host/disk/msdos_volume.h"
#include "dosdiensten/trace/watched_call.h"

namespace host {
namespace {

using msdos::kReadWriteAccess;
constexpr Handle standardHandles[msdos::kLastStandardHandle + 1] = {
    {HandleKind::HostFile, kReadWriteAccess, 0},  {HandleKind::HostFile, kReadWriteAccess, 1},
    {HandleKind::HostFile, kReadWriteAccess, 2},  {HandleKind::NoDevice, kReadWriteAccess, -1},
    {HandleKind::NoDevice, kReadWriteAccess, -1},
};

} // namespace

static Handle table[HandleCount] = {standardHandles[0], standardHandles[1], standardHandles[2],
                                    standardHandles[3], standardHandles[4]};

msdos::Result<uint16_t> TakeHandle(int descriptor, uint8_t access) {
    for (uint16_t number = 0; number < HandleCount; ++number) {
        if (table[number].kind == HandleKind::Free) {
            table[number] = {HandleKind::HostFile, access, descriptor};
            return number;
        }
    }
    host::sys::Close(descriptor);
    return msdos::Failure{msdos::kTooManyOpenFiles};
}

msdos::Result<uint16_t> TakeVolumeHandle(uint8_t drive, uint8_t volumeHandle, uint8_t access) {
    for (uint16_t number = 0; number < HandleCount; ++number) {
        if (table[number].kind == HandleKind::Free) {
            table[number] = {HandleKind::VolumeFile, access, drive << 8 | volumeHandle};
            return number;
        }
    }
    return msdos::Failure{msdos::kTooManyOpenFiles};
}

const Handle* FindHandle(uint16_t number) {
    if (number >= HandleCount || table[number].kind == HandleKind::Free)
        return nullptr;
    return &table[number];
}

void ResetHandles() {
    for (uint16_t number = 0; number < HandleCount; ++number) {
        if (table[number].kind == HandleKind::HostFile && table[number].descriptor > 2)
            host::sys::Close(table[number].descriptor);
        table[number] = number <= msdos::kLastStandardHandle ? standardHandles[number] : Handle{HandleKind::Free, 0, -1};
    }
}

msdos::Status ReleaseHandle(uint16_t number) {
    if (FindHandle(number) == nullptr)
        return {msdos::kInvalidHandle};
    Handle& handle = table[number];
    if (handle.kind == HandleKind::VolumeFile) {
        msdos::Status closed = onvolume::CloseHandle(handle);
        handle = {HandleKind::Free, 0, -1};
        return closed;
    }
    // The process's own standard descriptors stay open: the stop message still needs its output.
    int descriptor =
        handle.kind == HandleKind::HostFile && handle.descriptor > 2 ? handle.descriptor : -1;
    handle = {HandleKind::Free, 0, -1};
    if (descriptor >= 0 && sys::Close(descriptor) != 0 && errno != EINTR)
        return {DosErrorFromHost(errno, Missing::File)};
    return {msdos::kNoError};
}

} // namespace host

namespace msdos {

Status CloseHandle(uint16_t number) {
    return msdos::Watched<kCloseHandle>([&] { return host::ReleaseHandle(number); }, number);
}

} // namespace msdos
