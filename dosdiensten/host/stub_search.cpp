// Placeholder until the host drives, names and search land; deleted by them.
#include "dosdiensten/host/attributes.h"
#include "dosdiensten/host/dos_error.h"
#include "dosdiensten/host/host_path.h"
#include "dosdiensten/msdos.h"
namespace msdos {
void SelectDrive(uint8_t) {}
// Drives count from 0 for A, so 2 is C, whatever SelectDrive was given.
uint8_t CurrentDrive() { return 2; }
void SetTransferArea(void*) {}
Status ChangeDirectory(const char*) { return {3}; }
// Success with an empty string means the root directory, since MS-DOS gives this path without
// drive or leading backslash.
Status GetCurrentDirectory(uint8_t, char (&directory)[64]) { directory[0] = 0; return {0}; }
Result<uint16_t> GetAttributes(const char*) { return {0, 2}; }
Status SetAttributes(const char*, uint16_t) { return {2}; }
// Error 18 (no more files) ends a search at its first step, with nothing written to the transfer
// area.
Status FindFirst(const char*, uint16_t) { return {18}; }
Status FindNext() { return {18}; }
} // namespace msdos
namespace host {
// Error 3 (path not found) leaves the ResolvedPath as the caller passed it.
uint16_t ResolvePath(const char*, ResolvedPath&) { return 3; }
uint8_t ReadDosAttributes(const char*) { return 0; }
uint16_t WriteDosAttributes(const char*, uint8_t) { return 5; }
uint16_t DosErrorFromHost(int, uint8_t, Missing) { return 5; }
} // namespace host
