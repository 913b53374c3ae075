#pragma once

// The MS-DOS functions of the layer on a volume drive: each passed to the drive's volume, the
// layer's handles and current directories kept as for a directory drive.

#include <stdint.h>

#include "dosdiensten/host/disk/handles.h"
#include "dosdiensten/host/disk/volume_drives.h"
#include "dosdiensten/msdos.h"

namespace host::onvolume {

msdos::Result<uint16_t> CreateFile(const VolumePath& on, uint16_t attributes);
msdos::Result<uint16_t> OpenFile(const VolumePath& on, uint8_t access);
msdos::Status DeleteFile(const VolumePath& on);
msdos::Status RenameFile(const VolumePath& from, const VolumePath& to);
msdos::Result<uint16_t> GetAttributes(const VolumePath& on);
msdos::Status SetAttributes(const VolumePath& on, uint16_t attributes);
msdos::Status MakeDirectory(const VolumePath& on);
msdos::Status RemoveDirectory(const VolumePath& on);
msdos::Status ChangeDirectory(const VolumePath& on);
msdos::DriveFigures GetDriveFigures(fat::Volume& volume);
// 4Eh and 4Fh: the result block and its state; the drive in the state's first byte, the volume's
// continuation in the other 20.
msdos::Status FindFirst(const VolumePath& on, uint16_t attributes, void* resultBlock);
msdos::Status FindNext(fat::Volume& volume, void* resultBlock);

// The handle functions for a handle of kind VolumeFile.
msdos::Result<uint16_t> ReadHandle(const Handle& handle, void* data, uint16_t count);
msdos::Result<uint16_t> WriteHandle(const Handle& handle, const void* data, uint16_t count);
msdos::Result<uint32_t> MovePointer(const Handle& handle, uint8_t origin, uint32_t offset);
msdos::Result<uint32_t> GetFileTime(const Handle& handle);
msdos::Status SetFileTime(const Handle& handle, uint32_t stamp);
msdos::Status CloseHandle(const Handle& handle);

} // namespace host::onvolume
