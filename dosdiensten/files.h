#pragma once

// Files bound to names, directories and drive queries.

#include <stddef.h>
#include <stdint.h>

#include "dosdiensten/bounded_string.h"

enum class FileState : uint16_t {
    NeverBound = 0, // what a variable that no BindName has reached holds
    Closed = 1,
    Open = 2,
};

struct FileVariable {
    uint16_t FileHandle;
    FileState OpenState;
    uint16_t RecordSize;
    uint8_t BoundName[80]; // at most 79 characters and a zero byte
};

static_assert(offsetof(FileVariable, FileHandle) == 0);
static_assert(offsetof(FileVariable, OpenState) == 2);
static_assert(offsetof(FileVariable, RecordSize) == 4);
static_assert(offsetof(FileVariable, BoundName) == 6);
static_assert(sizeof(FileVariable) == 86);

extern uint8_t OpenAccessMode; // the access code OpenFile passes; 2 = reading and writing

void BindName(FileVariable& file, TextView name);
void CreateFile(FileVariable& file, uint16_t recordSize);
void OpenFile(FileVariable& file, uint16_t recordSize);
void WriteBlocks(FileVariable& file, const void* buffer, uint16_t count);
void WriteBlocks(FileVariable& file, const void* buffer, uint16_t count, uint16_t& written);
void CloseFile(FileVariable& file);
void RenameFile(FileVariable& file, TextView newName);
void EraseFile(FileVariable& file);
void ReadAttributes(FileVariable& file, uint16_t& attributes);
void ApplyAttributes(FileVariable& file, uint16_t attributes);

void MakeDirectory(TextView path);
void ChangeDirectory(TextView path);
void RemoveDirectory(TextView path);
int32_t DriveCapacity(uint8_t drive); // 0 = current drive, 1 = A:; -1 for an invalid drive
int32_t DriveFreeSpace(uint8_t drive);
