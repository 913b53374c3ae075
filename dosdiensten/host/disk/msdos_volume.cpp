// The MS-DOS functions on a volume drive.
#include "dosdiensten/host/disk/msdos_volume.h"

#include <string.h>

#include "dosdiensten/fat/search_result.h"
#include "dosdiensten/host/disk/drives.h"
#include "dosdiensten/search.h"

namespace host::onvolume {

namespace {

// A handle of the layer for a handle of a volume: the drive above, the volume's number below.
msdos::Result<uint16_t> LayerHandle(const VolumePath& on, msdos::Result<uint8_t> opened, uint8_t access) {
    // A failed open has left no handle behind, so its error goes up and no handle of the layer is
    // taken.
    if (!opened.Ok())
        return opened.PassOn();
    msdos::Result<uint16_t> taken = TakeVolumeHandle(on.drive, opened.Value(), access);
    // Without a handle of the layer nobody could name the volume's handle again, so it is closed
    // here. The result of that close is dropped: the caller gets the error of the failed taking.
    if (!taken.Ok())
        (void)on.volume->CloseHandle(opened.Value());
    return taken;
}

// Undoes the packing of the descriptor: 0x0305 is handle 5 on the volume of drive 3. The handle
// functions below answer a null volume with kInvalidHandle before they use it.
fat::Volume* VolumeOf(const Handle& handle) {
    return VolumeOfDrive(static_cast<uint8_t>(handle.descriptor >> 8));
}

uint8_t NumberOf(const Handle& handle) {
    return static_cast<uint8_t>(handle.descriptor);
}

} // namespace

// Only the low byte of the attributes reaches the volume, and the new handle is entered for
// reading and writing.
msdos::Result<uint16_t> CreateFile(const VolumePath& on, uint16_t attributes) {
    VolumeCallMark mark;
    return LayerHandle(on, on.volume->CreateFile(on.cwd, on.path, static_cast<uint8_t>(attributes)),
                       msdos::kReadWriteAccess);
}

msdos::Result<uint16_t> OpenFile(const VolumePath& on, uint8_t access) {
    // AL: the access code in bits 0-2, bit 3 reserved, the sharing mode (0-4) in bits 4-6.
    uint8_t mode = access & 0x07;
    // 0x42 passes with access 2 and sharing mode 4; 0x52 is refused for sharing mode 5, 0x0A for
    // bit 3. Bit 7 is masked off, not refused. Beyond this check only the access code is used.
    if (mode > msdos::kReadWriteAccess || (access & 0x08) != 0 || ((access >> 4) & 0x07) > 4)
        return msdos::Failure{msdos::kInvalidAccessCode};
    VolumeCallMark mark;
    return LayerHandle(on, on.volume->OpenFile(on.cwd, on.path, mode), mode);
}

msdos::Status DeleteFile(const VolumePath& on) {
    VolumeCallMark mark;
    return on.volume->DeleteFile(on.cwd, on.path);
}

msdos::Status RenameFile(const VolumePath& from, const VolumePath& to) {
    // The call below hands over a single current directory, that of the old name, so both paths
    // have to belong to the same drive and volume.
    if (to.volume != from.volume || to.drive != from.drive)
        return {msdos::kNotSameDevice};
    VolumeCallMark mark;
    return from.volume->RenameFile(from.cwd, from.path, to.path);
}

msdos::Result<uint16_t> GetAttributes(const VolumePath& on) {
    VolumeCallMark mark;
    msdos::Result<uint8_t> attributes = on.volume->GetAttributes(on.cwd, on.path);
    if (!attributes.Ok())
        return attributes.PassOn();
    return uint16_t{attributes.Value()};
}

msdos::Status SetAttributes(const VolumePath& on, uint16_t attributes) {
    VolumeCallMark mark;
    return on.volume->SetAttributes(on.cwd, on.path, attributes);
}

msdos::Status MakeDirectory(const VolumePath& on) {
    VolumeCallMark mark;
    return on.volume->MakeDirectory(on.cwd, on.path);
}

msdos::Status RemoveDirectory(const VolumePath& on) {
    VolumeCallMark mark;
    return on.volume->RemoveDirectory(on.cwd, on.path);
}

msdos::Status ChangeDirectory(const VolumePath& on) {
    // An empty path is refused here, before the volume is asked.
    if (on.path[0] == 0)
        return {msdos::kPathNotFound};
    char directory[msdos::kCurrentDirectorySize];
    VolumeCallMark mark;
    // The volume writes the new directory's text into the buffer; on failure the layer's current
    // directory stays as it was.
    if (msdos::Status changed = on.volume->ChangeDirectory(on.cwd, on.path, directory); !changed.Ok())
        return changed;
    // The volume's text is given for both names, since no separate host spelling exists here, and
    // the OpenDirectory is empty because no host directory was opened.
    SetCurrentDirectory(on.drive, directory, directory, OpenDirectory{});
    return {msdos::kNoError};
}

msdos::DriveFigures GetDriveFigures(fat::Volume& volume) {
    VolumeCallMark mark;
    return volume.GetDriveFigures();
}

msdos::Status FindFirst(const VolumePath& on, uint16_t attributes, void* resultBlock) {
    SearchRecord& record = *static_cast<SearchRecord*>(resultBlock);
    fat::SearchState state;
    state.drive = on.drive;
    fat::FoundEntry found;
    VolumeCallMark mark;
    msdos::Status step = on.volume->FindFirst(on.cwd, on.path, attributes, state.continuation, found);
    // A failed first search returns before either copy, so the caller's result block stays
    // untouched.
    if (!step.Ok())
        return step;
    // The state goes into the block as plain bytes, drive included, and FindNext takes it up from
    // there.
    memcpy(record.State, &state, sizeof state);
    fat::WriteFound(record, found);
    return step;
}

msdos::Status FindNext(fat::Volume& volume, void* resultBlock) {
    SearchRecord& record = *static_cast<SearchRecord*>(resultBlock);
    fat::SearchState state;
    memcpy(&state, record.State, sizeof state);
    fat::FoundEntry found;
    VolumeCallMark mark;
    msdos::Status step = volume.FindNext(state.continuation, found);
    // The continuation is stored even when the step fails, whereas the found entry is written only
    // on success, so after the last match the block still shows the previous one.
    memcpy(record.State, &state, sizeof state);
    if (step.Ok())
        fat::WriteFound(record, found);
    return step;
}

msdos::Result<uint16_t> ReadHandle(const Handle& handle, void* data, uint16_t count) {
    fat::Volume* volume = VolumeOf(handle);
    if (volume == nullptr)
        return msdos::Failure{msdos::kInvalidHandle};
    VolumeCallMark mark;
    return volume->ReadHandle(NumberOf(handle), data, count);
}

msdos::Result<uint16_t> WriteHandle(const Handle& handle, const void* data, uint16_t count) {
    fat::Volume* volume = VolumeOf(handle);
    if (volume == nullptr)
        return msdos::Failure{msdos::kInvalidHandle};
    VolumeCallMark mark;
    return volume->WriteHandle(NumberOf(handle), data, count);
}

// Origin and offset go to the volume as they came; judging them is left to it.
msdos::Result<uint32_t> MovePointer(const Handle& handle, uint8_t origin, uint32_t offset) {
    fat::Volume* volume = VolumeOf(handle);
    if (volume == nullptr)
        return msdos::Failure{msdos::kInvalidHandle};
    VolumeCallMark mark;
    return volume->SeekHandle(NumberOf(handle), origin, offset);
}

msdos::Result<uint32_t> GetFileTime(const Handle& handle) {
    fat::Volume* volume = VolumeOf(handle);
    if (volume == nullptr)
        return msdos::Failure{msdos::kInvalidHandle};
    VolumeCallMark mark;
    return volume->GetFileTime(NumberOf(handle));
}

msdos::Status SetFileTime(const Handle& handle, uint32_t stamp) {
    fat::Volume* volume = VolumeOf(handle);
    if (volume == nullptr)
        return {msdos::kInvalidHandle};
    VolumeCallMark mark;
    return volume->SetFileTime(NumberOf(handle), stamp);
}

// Closes the volume's handle only; the layer's own entry, passed as const, is not released here.
msdos::Status CloseHandle(const Handle& handle) {
    fat::Volume* volume = VolumeOf(handle);
    if (volume == nullptr)
        return {msdos::kInvalidHandle};
    VolumeCallMark mark;
    return volume->CloseHandle(NumberOf(handle));
}

} // namespace host::onvolume
