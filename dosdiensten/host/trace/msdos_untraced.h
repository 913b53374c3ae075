#pragma once

// The host's own implementations of the MS-DOS functions of msdos.h. The services call msdos::
// (msdos_traced.cpp), which passes each call on to these and, when the trace is on, writes its line.
// Calls among the host's functions stay here and are not traced: the program did not make them.

#include <stdint.h>

#include "dosdiensten/msdos.h"

namespace msdos::untraced {

void WriteCharacter(uint8_t character);
void SelectDrive(uint8_t drive);
uint8_t CurrentDrive();
void SetTransferArea(void* area);
Date GetDate();
Time GetTime();
Version GetVersion();
DriveFigures GetDriveFigures(uint8_t drive);
Status MakeDirectory(const char* path);
Status RemoveDirectory(const char* path);
Status ChangeDirectory(const char* path);
Result<uint16_t> CreateFile(const char* name, uint16_t attributes);
Result<uint16_t> OpenFile(const char* name, uint8_t access);
Status CloseHandle(uint16_t handle);
Result<uint16_t> ReadHandle(uint16_t handle, void* data, uint16_t count);
Result<uint16_t> WriteHandle(uint16_t handle, const void* data, uint16_t count);
Status DeleteFile(const char* name);
Result<uint32_t> MovePointer(uint16_t handle, uint8_t origin, uint32_t offset);
Result<uint16_t> GetAttributes(const char* name);
Status SetAttributes(const char* name, uint16_t attributes);
Status GetCurrentDirectory(uint8_t drive, char (&directory)[msdos::kCurrentDirectorySize]);
[[noreturn]] void Terminate(uint8_t returnCode);
Status FindFirst(const char* pattern, uint16_t attributes);
Status FindNext();
Status RenameFile(const char* from, const char* to);
Result<uint32_t> GetFileTime(uint16_t handle);
Status SetFileTime(uint16_t handle, uint32_t stamp);

} // namespace msdos::untraced
