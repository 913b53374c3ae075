// The file functions: 3Ch, 3Dh (ReadOnly kept by the layer), 3Fh, 40h, 41h, 42h, 56h, 4300h, 4301h,
// 5700h and 5701h. Each acts
// on the open directory that holds its entry and the entry's name there (host_path.h); a link is
// followed only within its drive (path_walk.h).
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <time.h>
#include <sys/types.h>
#include <unistd.h>

#include <new>

#include "dosdiensten/host/disk/attributes.h"
#include "dosdiensten/host/disk/dos_error.h"
#include "dosdiensten/host/disk/handles.h"
#include "dosdiensten/host/disk/host_path.h"
#include "dosdiensten/host/disk/msdos_volume.h"
#include "dosdiensten/host/disk/time_stamp.h"
#include "dosdiensten/host/process/memory_shortage.h"
#include "dosdiensten/host/system/descriptors.h"
#include "dosdiensten/host/trace/system_calls.h"
#include "dosdiensten/host/trace/trace.h"
#include "dosdiensten/msdos.h"
#include "dosdiensten/search.h"
#include "dosdiensten/trace/watched_call.h"

namespace {

using host::EntryKind;

// The attributes of what the name stands for, Hidden by the name DOS sees.
msdos::Result<uint8_t> AttributesOf(const host::ResolvedPath& resolved) {
    const host::EntryLook& entry = resolved.entry;
    return host::ReadDosAttributes(entry.directory.fd.Get(), entry.name.c_str(), entry.status.st_mode,
                                   resolved.name.c_str());
}

// ReadOnly is the layer's to keep: the host lets root write whatever the mode bits say.
msdos::Status MayWrite(const host::ResolvedPath& resolved) {
    msdos::Result<uint8_t> attributes = AttributesOf(resolved);
    if (!attributes.Ok())
        return attributes.PassOn();
    if ((attributes.Value() & ReadOnly) == 0)
        return {msdos::kNoError};
    host::trace::Because("ReadOnly, kept by the layer");
    return {msdos::kAccessDenied};
}

// Never through a link at the name: one put there since the look is refused as a blocked one is.
msdos::Result<uint16_t> OpenHost(int directoryFd, const char* name, int flags, uint8_t access) {
    // Above 0, 1 and 2 even when the process started with one of them closed: the file must not
    // stand in for standard input or output (the stop message would be written into it).
    host::HostFd descriptor = host::OpenAt(directoryFd, name, flags | O_NOFOLLOW, 0666);
    if (!descriptor.Valid())
        return msdos::Failure{host::DosErrorFromHost(errno, host::Missing::File)};
    return host::TakeHandle(descriptor.Release(), access);
}

} // namespace

namespace msdos {
namespace {

Result<uint16_t> CreateFileOnHost(const char* name, uint16_t attributes) try {
    if (host::VolumePath on = host::VolumeOfPath(name); on.volume != nullptr)
        return host::onvolume::CreateFile(on, attributes);
    Result<host::ResolvedPath> resolvedFile = host::ResolvePath(name);
    if (!resolvedFile.Ok())
        return resolvedFile.PassOn();
    const host::ResolvedPath& file = resolvedFile.Value();
    const host::EntryLook& entry = file.entry;
    if (file.isRoot || entry.kind == EntryKind::Directory || entry.kind == EntryKind::Blocked)
        return msdos::Failure{kAccessDenied};
    if (entry.kind == EntryKind::File) {
        if (Status writable = MayWrite(file); !writable.Ok())
            return writable.PassOn();
        return OpenHost(entry.directory.fd.Get(), entry.name.c_str(), O_RDWR | O_CREAT | O_TRUNC,
                        kReadWriteAccess);
    }
    Result<uint16_t> created = OpenHost(file.parent.fd.Get(), file.name.c_str(), O_RDWR | O_CREAT | O_TRUNC,
                                        kReadWriteAccess);
    if (created.Ok() && (attributes & (ReadOnly | Hidden | SystemFile)) != 0) {
        Status written = host::WriteDosAttributes(file.parent.fd.Get(), file.name.c_str(),
                                                  static_cast<uint8_t>(attributes | Archive));
        if (!written.Ok()) {
            (void)host::ReleaseHandle(created.Value());
            host::sys::Unlinkat(file.parent.fd.Get(), file.name.c_str(), 0);
            return written.PassOn();
        }
    }
    return created;
} catch (const std::bad_alloc&) {
    return host::NotEnoughMemory();
}

Result<uint16_t> OpenFileOnHost(const char* name, uint8_t access) try {
    if (host::VolumePath on = host::VolumeOfPath(name); on.volume != nullptr)
        return host::onvolume::OpenFile(on, access);
    // AL: the access code in bits 0-2, bit 3 reserved, the sharing mode (0-4) in bits 4-6.
    uint8_t mode = access & 0x07;
    uint8_t sharing = (access >> 4) & 0x07;
    if (mode > kReadWriteAccess || (access & 0x08) != 0 || sharing > 4)
        return msdos::Failure{kInvalidAccessCode};
    Result<host::ResolvedPath> resolvedFile = host::ResolvePath(name);
    if (!resolvedFile.Ok())
        return resolvedFile.PassOn();
    const host::ResolvedPath& file = resolvedFile.Value();
    const host::EntryLook& entry = file.entry;
    if (entry.kind == EntryKind::Missing)
        return msdos::Failure{kFileNotFound};
    if (file.isRoot || entry.kind != EntryKind::File)
        return msdos::Failure{kAccessDenied};
    if (mode != kReadAccess)
        if (Status writable = MayWrite(file); !writable.Ok())
            return writable.PassOn();
    static constexpr int flags[3] = {O_RDONLY, O_WRONLY, O_RDWR}; // by access code
    return OpenHost(entry.directory.fd.Get(), entry.name.c_str(), flags[mode], mode);
} catch (const std::bad_alloc&) {
    return host::NotEnoughMemory();
}

Result<uint16_t> ReadHandleOnHost(uint16_t number, void* data, uint16_t count) {
    const host::Handle* handle = host::FindHandle(number);
    if (handle == nullptr)
        return Failure{kInvalidHandle};
    if (handle->kind == host::HandleKind::VolumeFile)
        return host::onvolume::ReadHandle(*handle, data, count);
    if (handle->access == kWriteAccess)
        return Failure{kAccessDenied};
    if (handle->kind == host::HandleKind::NoDevice)
        return uint16_t(0); // nothing attached: at its end at once

    uint8_t* bytes = static_cast<uint8_t*>(data);
    const size_t read = host::MoveAll(count, [&](size_t done) {
        return host::sys::Read(handle->descriptor, bytes + done, count - done);
    });
    // The end of the file; a failure after the first bytes leaves those as what was read.
    if (read < count && read == 0 && errno != 0)
        return Failure{host::DosErrorFromHost(errno, host::Missing::File)};
    return static_cast<uint16_t>(read);
}

Result<uint16_t> WriteHandleOnHost(uint16_t number, const void* data, uint16_t count) {
    const host::Handle* handle = host::FindHandle(number);
    if (handle == nullptr)
        return msdos::Failure{kInvalidHandle};
    if (handle->kind == host::HandleKind::VolumeFile)
        return host::onvolume::WriteHandle(*handle, data, count);
    if (handle->access == kReadAccess)
        return msdos::Failure{kAccessDenied};
    if (handle->kind == host::HandleKind::NoDevice)
        return count;

    if (count == 0) {
        // A write of no bytes sets the end of the file at the current position.
        off_t position = host::sys::Lseek(handle->descriptor, 0, SEEK_CUR);
        if (position >= 0 && host::sys::Ftruncate(handle->descriptor, position) != 0)
            return msdos::Failure{host::DosErrorFromHost(errno, host::Missing::File)};
        return 0;
    }

    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    const size_t written = host::MoveAll(count, [&](size_t done) {
        return host::sys::Write(handle->descriptor, bytes + done, count - done);
    });
    // A full disk or a file-size limit is a short write, as a full disk is to DOS; so is any
    // failure after the first bytes are written, which stay in the file.
    if (written < count && written == 0 && errno != 0 && errno != ENOSPC && errno != EFBIG && errno != EDQUOT)
        return msdos::Failure{host::DosErrorFromHost(errno, host::Missing::File)};
    return static_cast<uint16_t>(written);
}

// DOS positions have 32 bits: a position beyond them (a host file of 4 GiB or more) is refused, and
// the file stays where it was.
Result<uint32_t> MovePointerOnHost(uint16_t number, uint8_t origin, uint32_t offset) {
    const host::Handle* handle = host::FindHandle(number);
    if (handle == nullptr)
        return Failure{kInvalidHandle};
    if (handle->kind == host::HandleKind::VolumeFile)
        return host::onvolume::MovePointer(*handle, origin, offset);
    if (origin > kFromEnd)
        return Failure{kInvalidFunction};
    if (handle->kind == host::HandleKind::NoDevice)
        return uint32_t(0);
    const int descriptor = handle->descriptor;
    const off_t distance = origin == kFromStart ? off_t(offset) : off_t(int32_t(offset));
    // From the start a position always fits; from the current one the way back is known; from the
    // end it is asked first.
    off_t before = 0;
    if (origin == kFromEnd && (before = host::sys::Lseek(descriptor, 0, SEEK_CUR)) < 0)
        return Failure{host::DosErrorFromHost(errno, host::Missing::File)};
    static constexpr int whence[3] = {SEEK_SET, SEEK_CUR, SEEK_END};
    const off_t after = host::sys::Lseek(descriptor, distance, whence[origin]);
    if (after < 0)
        return Failure{errno == EINVAL ? kAccessDenied // before the start of the file
                                       : host::DosErrorFromHost(errno, host::Missing::File)};
    if (after > off_t(0xFFFFFFFF)) {
        host::sys::Lseek(descriptor, origin == kFromCurrent ? after - distance : before, SEEK_SET);
        return Failure{kAccessDenied};
    }
    return static_cast<uint32_t>(after);
}

// The modification time, in local time as the search shows it. A device has none: the time now.
Result<uint32_t> GetFileTimeOnHost(uint16_t number) {
    const host::Handle* handle = host::FindHandle(number);
    if (handle == nullptr)
        return Failure{kInvalidHandle};
    if (handle->kind == host::HandleKind::VolumeFile)
        return host::onvolume::GetFileTime(*handle);
    if (handle->kind == host::HandleKind::NoDevice)
        return host::DosTimeStampOf(time(nullptr));
    struct stat status;
    if (host::sys::Fstat(handle->descriptor, &status) != 0)
        return Failure{host::DosErrorFromHost(errno, host::Missing::File)};
    return host::DosTimeStampOf(status.st_mtim.tv_sec);
}

// The stamp as the modification time, taken as local time; the access time stays. A stamp whose
// fields are no calendar time (month 13, hour 25, day 0) is refused rather than moved to another.
Status SetFileTimeOnHost(uint16_t number, uint32_t stamp) {
    const host::Handle* handle = host::FindHandle(number);
    if (handle == nullptr)
        return {kInvalidHandle};
    if (handle->kind == host::HandleKind::VolumeFile)
        return host::onvolume::SetFileTime(*handle, stamp);
    if (handle->kind == host::HandleKind::NoDevice)
        return {kNoError};
    const Result<time_t> when = host::HostTimeOf(stamp);
    if (!when.Ok())
        return when.PassOn();
    if (host::sys::SetModificationTime(handle->descriptor, when.Value()) != 0)
        return {host::DosErrorFromHost(errno, host::Missing::File)};
    return {kNoError};
}

// The entry goes also while a handle holds the file open: the handle keeps it until it is closed.
// A link goes itself, never what it leads to.
Status DeleteFileOnHost(const char* name) try {
    if (host::VolumePath on = host::VolumeOfPath(name); on.volume != nullptr)
        return host::onvolume::DeleteFile(on);
    Result<host::ResolvedPath> resolvedFile = host::ResolvePath(name);
    if (!resolvedFile.Ok())
        return resolvedFile.PassOn();
    const host::ResolvedPath& file = resolvedFile.Value();
    const host::EntryKind kind = file.entry.kind;
    if (kind == EntryKind::Missing)
        return {kFileNotFound};
    // A directory is not erased; a link to one is, as any link is erased itself. Should a directory
    // take the link's place meanwhile, the unlinkat below refuses it.
    if (file.isRoot || (kind == EntryKind::Directory && !file.entry.throughLink))
        return {kAccessDenied};
    if (kind == EntryKind::File) {
        Result<uint8_t> attributes = AttributesOf(file);
        if (!attributes.Ok())
            return attributes.PassOn();
        if ((attributes.Value() & ReadOnly) != 0) {
            host::trace::Because("ReadOnly, kept by the layer");
            return {kAccessDenied};
        }
    }
    if (host::sys::Unlinkat(file.parent.fd.Get(), file.name.c_str(), 0) != 0)
        return {host::DosErrorFromHost(errno, host::Missing::File)};
    return {kNoError};
} catch (const std::bad_alloc&) {
    return host::NotEnoughMemory();
}

// An open file keeps its handle under the new name. A link is renamed itself.
Status RenameFileOnHost(const char* from, const char* to) try {
    host::VolumePath onFrom = host::VolumeOfPath(from);
    host::VolumePath onTo = host::VolumeOfPath(to);
    if (onFrom.volume != nullptr || onTo.volume != nullptr)
        return onFrom.volume != nullptr ? host::onvolume::RenameFile(onFrom, onTo) : Status{kNotSameDevice};
    Result<host::ResolvedPath> resolvedSource = host::ResolvePath(from);
    if (!resolvedSource.Ok())
        return resolvedSource.PassOn();
    const host::ResolvedPath& source = resolvedSource.Value();
    if (!source.exists)
        return {kFileNotFound};
    if (source.isRoot)
        return {kAccessDenied};
    Result<host::ResolvedPath> resolvedTarget = host::ResolvePath(to);
    if (!resolvedTarget.Ok())
        return resolvedTarget.PassOn();
    const host::ResolvedPath& target = resolvedTarget.Value();
    if (target.drive != source.drive)
        return {(host::trace::Because("the new name is on another drive"), kNotSameDevice)};
    if (target.exists || target.isRoot) {
        host::trace::Because("the new name is there: not replaced");
        return {kAccessDenied};
    }
    // No replacing, even of an entry that appears between the look and the renaming.
    // A file system that cannot promise that still gets the plain renaming after the look above.
    const int sourceDirectory = source.parent.fd.Get(), targetDirectory = target.parent.fd.Get();
    int renamed = host::sys::Renameat2(sourceDirectory, source.name.c_str(), targetDirectory, target.name.c_str(),
                            RENAME_NOREPLACE);
    if (renamed != 0 && errno == EINVAL)
        renamed = host::sys::Renameat(sourceDirectory, source.name.c_str(), targetDirectory, target.name.c_str());
    if (renamed != 0)
        return {host::DosErrorFromHost(errno, host::Missing::File)};
    return {kNoError};
} catch (const std::bad_alloc&) {
    return host::NotEnoughMemory();
}

Result<uint16_t> GetAttributesOnHost(const char* name) try {
    if (host::VolumePath on = host::VolumeOfPath(name); on.volume != nullptr)
        return host::onvolume::GetAttributes(on);
    Result<host::ResolvedPath> resolvedFile = host::ResolvePath(name);
    if (!resolvedFile.Ok())
        return resolvedFile.PassOn();
    const host::ResolvedPath& resolved = resolvedFile.Value();
    if (resolved.entry.kind == EntryKind::Missing)
        return msdos::Failure{kFileNotFound};
    if (resolved.entry.kind == EntryKind::Blocked)
        return msdos::Failure{kAccessDenied};
    if (resolved.isRoot)
        return Directory;
    Result<uint8_t> read = AttributesOf(resolved);
    if (!read.Ok())
        return read.PassOn();
    return read.Value();
} catch (const std::bad_alloc&) {
    return host::NotEnoughMemory();
}

Status SetAttributesOnHost(const char* name, uint16_t attributes) try {
    if (host::VolumePath on = host::VolumeOfPath(name); on.volume != nullptr)
        return host::onvolume::SetAttributes(on, attributes);
    Result<host::ResolvedPath> resolvedFile = host::ResolvePath(name);
    if (!resolvedFile.Ok())
        return resolvedFile.PassOn();
    const host::ResolvedPath& resolved = resolvedFile.Value();
    const host::EntryLook& entry = resolved.entry;
    if (entry.kind == EntryKind::Missing)
        return {kFileNotFound};
    // Only ReadOnly, Hidden, SystemFile and Archive can be set; the root has no entry to keep them.
    constexpr uint16_t kSettable = ReadOnly | Hidden | SystemFile | Archive;
    if ((attributes & ~kSettable) != 0 || resolved.isRoot || entry.kind == EntryKind::Blocked ||
        entry.name.empty())
        return {kAccessDenied};
    return host::WriteDosAttributes(entry.directory.fd.Get(), entry.name.c_str(),
                                    static_cast<uint8_t>(attributes));
} catch (const std::bad_alloc&) {
    return host::NotEnoughMemory();
}

} // namespace

Result<uint16_t> CreateFile(const char* name, uint16_t attributes) {
    return msdos::Watched<kCreateFile>([&] { return CreateFileOnHost(name, attributes); }, name, attributes);
}

Result<uint16_t> OpenFile(const char* name, uint8_t access) {
    return msdos::Watched<kOpenFile>([&] { return OpenFileOnHost(name, access); }, name, access);
}

Result<uint16_t> ReadHandle(uint16_t number, void* data, uint16_t count) {
    return msdos::WatchedTransfer<kReadHandle>([&](uint16_t moved) { return ReadHandleOnHost(number, data, moved); }, number, data,
                                             count);
}

Result<uint16_t> WriteHandle(uint16_t number, const void* data, uint16_t count) {
    return msdos::WatchedTransfer<kWriteHandle>([&](uint16_t moved) { return WriteHandleOnHost(number, data, moved); }, number, data,
                                             count);
}

Result<uint32_t> MovePointer(uint16_t number, uint8_t origin, uint32_t offset) {
    return msdos::Watched<kMovePointer>([&] { return MovePointerOnHost(number, origin, offset); }, number, origin, offset);
}

Result<uint32_t> GetFileTime(uint16_t number) {
    return msdos::Watched<kGetFileTime>([&] { return GetFileTimeOnHost(number); }, number);
}

Status SetFileTime(uint16_t number, uint32_t stamp) {
    return msdos::Watched<kSetFileTime>([&] { return SetFileTimeOnHost(number, stamp); }, number, stamp);
}

Status DeleteFile(const char* name) {
    return msdos::Watched<kDeleteFile>([&] { return DeleteFileOnHost(name); }, name);
}

Status RenameFile(const char* from, const char* to) {
    return msdos::Watched<kRenameFile>([&] { return RenameFileOnHost(from, to); }, from, to);
}

Result<uint16_t> GetAttributes(const char* name) {
    return msdos::Watched<kGetAttributes>([&] { return GetAttributesOnHost(name); }, name);
}

Status SetAttributes(const char* name, uint16_t attributes) {
    return msdos::Watched<kSetAttributes>([&] { return SetAttributesOnHost(name, attributes); }, name, attributes);
}

} // namespace msdos
