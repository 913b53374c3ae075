#pragma once

// Files bound to names, directories and drive queries. The file and directory operations report a
// failure in IoError (console.h), which the program's next CheckIo turns into the run-time stop; they
// set it only when they fail and never clear it. The attribute operations report in LastDosError
// (search.h) instead. A name or path goes to MS-DOS as it is at the moment of the call, so one
// without a drive or directory means the current one at that time.

#include <stddef.h>
#include <stdint.h>

#include "dosdiensten/bounded_string.h"
#include "dosdiensten/dos_numbers.h"

// The state of a FileVariable.
enum class FileState : uint16_t {
    NeverBound = 0, // what a variable that no BindName has reached holds
    Closed = 1,
    Open = 2,
};

// A file of raw bytes bound to a name, owned by the program, filled by the services only: a program
// never looks into it. Its layout is fixed.
struct FileVariable {
    uint16_t FileHandle;
    FileState OpenState;
    uint16_t RecordSize;
    uint8_t BoundName[msdos::kPathBufferSize]; // at most PathLength (79) characters and a zero byte
};

static_assert(offsetof(FileVariable, FileHandle) == 0);
static_assert(offsetof(FileVariable, OpenState) == 2);
static_assert(offsetof(FileVariable, RecordSize) == 4);
static_assert(offsetof(FileVariable, BoundName) == 6);
static_assert(sizeof(FileVariable) == 86);

// The access code OpenFile passes: 2, reading and writing, at the start; 0 opens for reading only
// (a read-only file too), 1 for writing only.
extern uint8_t OpenAccessMode;

// Binds the variable to the name, its first 79 characters up to a zero byte: closed, handle and record
// size 0. An open variable bound again is not closed. Makes no MS-DOS call and sets no error.
void BindName(FileVariable& file, TextView name);
// Creates the file of the bound name (3Ch), or cuts an existing one to length 0, and opens it for
// reading and writing with the record size; an open variable is closed first. The empty name opens
// standard output. IoError: 102 when the variable was never bound; otherwise the MS-DOS error number
// (3 path not found, 4 no handle left, 5 access denied: a read-only file or a directory of the
// name), the variable then closed.
void CreateFile(FileVariable& file, uint16_t recordSize);
// Opens the existing file of the bound name (3Dh) with OpenAccessMode and the record size, at its
// start; an open variable is closed first. The empty name opens standard input. IoError: 102 when
// the variable was never bound; otherwise the MS-DOS error number (2 file not found, 3 path not
// found, 4 no handle left, 5 access denied: a read-only file), the variable then closed.
void OpenFile(FileVariable& file, uint16_t recordSize);
// Writes count records of RecordSize bytes from the buffer at the file's position, in one call (40h);
// count 0 writes nothing. IoError: 103 when the variable is not open, the MS-DOS error number when
// the write fails, 101 when fewer whole records were written than asked (a full disk). Given the
// variable written, the number of whole records written goes there instead, and a short write is no error.
void WriteBlocks(FileVariable& file, const void* buffer, uint16_t count);
void WriteBlocks(FileVariable& file, const void* buffer, uint16_t count, uint16_t& written);
// Reads count records of RecordSize bytes at the file's position into the buffer, in one call (3Fh);
// count 0 reads nothing. IoError: 103 when the variable is not open, the MS-DOS error number when
// the read fails (5 access denied: opened for writing only), 100 when fewer whole records were read
// than asked (the end of the file). Given the variable read, the number of whole records read goes
// there instead, and a short read is no error. A record read in part is not counted, though its
// bytes are in the buffer and the position is past them.
void ReadBlocks(FileVariable& file, void* buffer, uint16_t count);
void ReadBlocks(FileVariable& file, void* buffer, uint16_t count, uint16_t& read);
// Moves the file's position to the start of the record of that number, 0 the first (42h); a
// position past the end is no error, and a write there makes the file longer. IoError: 103 when the
// variable is not open, 201 when the record's byte position needs more than 32 bits, otherwise the
// MS-DOS error number (6 invalid handle).
void SeekRecord(FileVariable& file, uint32_t record);
// The number of the record at the file's position (42h): the whole records before it. IoError and
// the result 0: 103 when the variable is not open, otherwise the MS-DOS error number.
uint32_t FilePosition(FileVariable& file);
// The file's length in whole records: a last record of fewer than RecordSize bytes is not counted.
// Found with three calls of 42h (the position, the end, back to the position), which leave the
// position as it was. IoError and the result 0: as FilePosition.
uint32_t FileLength(FileVariable& file);
// Cuts the file at its position: what lies beyond is gone (40h with 0 bytes). IoError: 103 when the
// variable is not open, otherwise the MS-DOS error number (5 access denied: opened for reading only).
void TruncateFile(FileVariable& file);
// The time stamp of the open file (5700h), packed as SplitTimeStamp (search.h) takes it; on Linux
// the file's modification time in local time, as the search shows it. IoError, and the stamp 0:
// 103 when the variable is not open, otherwise the MS-DOS error number.
void GetFileTime(FileVariable& file, uint32_t& stamp);
// Sets the time stamp of the open file (5701h), as PackTimeStamp (search.h) makes it; MS-DOS keeps
// it when the file is closed, even after writes. On Linux the modification time, taken as local
// time. IoError: 103 when the variable is not open, otherwise the MS-DOS error number (13 invalid
// data on Linux: a stamp that is no calendar time, such as month 13).
void SetFileTime(FileVariable& file, uint32_t stamp);
// Closes the file (3Eh), except the standard handles 0 to 4; the variable is closed also when MS-DOS
// reports a failure. IoError: 103 when the variable is not open; otherwise the MS-DOS error number
// (6 invalid handle).
void CloseFile(FileVariable& file);
// Renames the file of the bound name (56h), also while it is open; then the variable is bound to the
// new name, and stays open if it was. IoError: the MS-DOS error number (2 file not found, 3 path not
// found, 5 access denied: the new name exists, 17 not the same drive); the name stays then.
void RenameFile(FileVariable& file, TextView newName);
// Erases the file of the bound name (41h), also while it is open; the variable stays as it was.
// IoError: the MS-DOS error number (2 file not found, 3 path not found, 5 access denied: read-only).
void EraseFile(FileVariable& file);
// The attribute word of the file of the bound name (4300h), with the bits of search.h. LastDosError:
// 0, or the MS-DOS error number (2, 3) with the word 0. Never IoError.
void ReadAttributes(FileVariable& file, uint16_t& attributes);
// Makes the attribute bits of the file of the bound name exactly the word (4301h): bits not in it are
// cleared. LastDosError: 0, or the MS-DOS error number (2, 3, 5 where they cannot be kept). Never
// IoError.
void ApplyAttributes(FileVariable& file, uint16_t attributes);

// Makes the directory (39h); the path's first 127 characters go to MS-DOS unchanged. IoError: the
// MS-DOS error number (3 path not found, 5 access denied: it exists already).
void MakeDirectory(TextView path);
// Makes the directory current (3Bh). A path that begins with a drive letter and a colon makes that
// drive current first (0Eh), and one of only the drive changes nothing else; the empty path does
// nothing. IoError: 15 when the drive cannot be made current; otherwise the MS-DOS error number
// (3 path not found), the drive then changed all the same.
void ChangeDirectory(TextView path);
// Removes the empty directory (3Ah). IoError: the MS-DOS error number (3 path not found, 5 access
// denied: not empty, 16 the current directory).
void RemoveDirectory(TextView path);
// The total and the free bytes of the drive (36h): 0 the current drive, 1 A:, 3 C:; -1 for a drive
// that does not exist or is not ready. Set no error state.
int32_t DriveCapacity(uint8_t drive);
int32_t DriveFreeSpace(uint8_t drive);
