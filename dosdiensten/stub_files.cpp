// Placeholder until files, paths and directories land; deleted by them.
#include "dosdiensten/files.h"
#include "dosdiensten/paths.h"
uint8_t OpenAccessMode = 2;
void BindName(FileVariable&, TextView) {}
void CreateFile(FileVariable&, uint16_t) {}
void OpenFile(FileVariable&, uint16_t) {}
void WriteBlocks(FileVariable&, const void*, uint16_t) {}
// Sets the count, so that a caller comparing it with the bytes asked for reads a defined value.
void WriteBlocks(FileVariable&, const void*, uint16_t, uint16_t& written) { written = 0; }
void CloseFile(FileVariable&) {}
void RenameFile(FileVariable&, TextView) {}
void EraseFile(FileVariable&) {}
// Gives a defined value, no attribute bits, whatever file is named.
void ReadAttributes(FileVariable&, uint16_t& attributes) { attributes = 0; }
void ApplyAttributes(FileVariable&, uint16_t) {}
void MakeDirectory(TextView) {}
void ChangeDirectory(TextView) {}
void RemoveDirectory(TextView) {}
// Answers -1 for any drive number, as DriveFreeSpace does.
int32_t DriveCapacity(uint8_t) { return -1; }
int32_t DriveFreeSpace(uint8_t) { return -1; }
BoundedString<79> FExpand(TextView) { return {}; }
// Empties all three parts, so that nothing from an earlier split stays in the caller's strings.
void FSplit(TextView, BoundedStringRef d, BoundedStringRef n, BoundedStringRef e) { d.Clear(); n.Clear(); e.Clear(); }
