// Placeholder until the host files, directories and disk space land; deleted by them.
#include "dosdiensten/msdos.h"
namespace msdos {
DriveFigures GetDriveFigures(uint8_t) { return {0xFFFF, 0, 0, 0}; }
Status MakeDirectory(const char*) { return {5}; }
Status RemoveDirectory(const char*) { return {3}; }
Result<uint16_t> CreateFile(const char*, uint16_t) { return {0, 5}; }
Result<uint16_t> OpenFile(const char*, uint8_t) { return {0, 2}; }
Status CloseHandle(uint16_t) { return {6}; }
Result<uint16_t> WriteHandle(uint16_t, const void*, uint16_t) { return {0, 6}; }
Status DeleteFile(const char*) { return {2}; }
Status RenameFile(const char*, const char*) { return {2}; }
} // namespace msdos
