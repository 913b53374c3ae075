#pragma once

// The numbers of MS-DOS, each named once: the attribute bits of a directory entry, the access codes
// of 3Dh, the functions of interrupt 21h and the error numbers, with tables of the names of the
// functions, errors and attribute bits for a trace. Constants only: a table costs nothing in a
// program that does not look into it.

#include <stddef.h>
#include <stdint.h>

// The attribute bits of a directory entry, by the names the programs use.
constexpr uint8_t ReadOnly = 0x01;
constexpr uint8_t Hidden = 0x02;
constexpr uint8_t SystemFile = 0x04;
constexpr uint8_t VolumeLabel = 0x08;
constexpr uint8_t Directory = 0x10;
constexpr uint8_t Archive = 0x20;

// The lengths of names and paths as the programs keep them, in characters.
constexpr uint16_t PathLength = 79;      // a name bound to a file variable, a search's pattern, FExpand's result
constexpr uint16_t DirPartLength = 67;   // FSplit's directory part: a drive, a directory of 63, two backslashes
constexpr uint16_t NamePartLength = 8;   // FSplit's name part
constexpr uint16_t ExtPartLength = 4;    // FSplit's extension part: the dot and three

namespace msdos {

// The limits of MS-DOS's own, in characters; a zero byte follows in a buffer one longer.
constexpr uint16_t kPathBufferSize = PathLength + 1;           // a name or pattern handed to MS-DOS
constexpr uint16_t kDirectoryPathLength = 127;                // the path of 39h, 3Ah and 3Bh
constexpr uint16_t kCurrentDirectoryLength = 63;              // 47h's answer: no drive, no outer backslashes
constexpr uint16_t kCurrentDirectorySize = kCurrentDirectoryLength + 1;
constexpr uint16_t kLastStandardHandle = 4;                    // 0-4: the standard devices
constexpr uint16_t kCommandTailLength = 126;                   // the command tail at 80h, its CR not counted

// Drives: 0 = A: for the layer; 36h and 47h count from 1, with 0 for the current drive.
constexpr uint8_t kDriveCount = 26;
constexpr uint8_t kDriveC = 2;         // the drive of the start
constexpr uint8_t kLowerCaseBit = 0x20; // 'a' - 'A': a letter in either case without it is a capital
// The drive a letter names, in either case (kDriveCount or more for a character that is no letter).
constexpr uint8_t DriveOfLetter(uint8_t letter) {
    return static_cast<uint8_t>((letter & ~kLowerCaseBit) - 'A');
}
constexpr char LetterOfDrive(uint8_t drive) {
    return static_cast<char>('A' + drive);
}
// A drive counted from 1, 0 for the current drive, as 0 = A:.
constexpr uint8_t DriveOfNumber(uint8_t number, uint8_t current) {
    return number == 0 ? current : static_cast<uint8_t>(number - 1);
}
constexpr uint8_t NumberOfDrive(uint8_t drive) {
    return static_cast<uint8_t>(drive + 1);
}

constexpr uint8_t kAttributeBits = ReadOnly | Hidden | SystemFile | VolumeLabel | Directory | Archive;

// The access codes of 3Dh, in the low three bits of AL.
constexpr uint8_t kReadAccess = 0;
constexpr uint8_t kWriteAccess = 1;
constexpr uint8_t kReadWriteAccess = 2;

// Where 42h counts a new position from, in AL.
constexpr uint8_t kFromStart = 0;
constexpr uint8_t kFromCurrent = 1;
constexpr uint8_t kFromEnd = 2;

// The functions of interrupt 21h, numbered as MS-DOS writes them: 3Ch is AH = 3Ch; 4300h is AH = 43h
// with AL = 00h. Each is named after the function that calls it (msdos.h; dos/vectors.h for 25h, 35h).
constexpr uint16_t kWriteCharacter = 0x06;
constexpr uint16_t kSelectDrive = 0x0E;
constexpr uint16_t kCurrentDrive = 0x19;
constexpr uint16_t kSetTransferArea = 0x1A;
constexpr uint16_t kSetVector = 0x25;
constexpr uint16_t kGetDate = 0x2A;
constexpr uint16_t kGetTime = 0x2C;
constexpr uint16_t kGetVersion = 0x30;
constexpr uint16_t kGetVector = 0x35;
constexpr uint16_t kGetDriveFigures = 0x36;
constexpr uint16_t kMakeDirectory = 0x39;
constexpr uint16_t kRemoveDirectory = 0x3A;
constexpr uint16_t kChangeDirectory = 0x3B;
constexpr uint16_t kCreateFile = 0x3C;
constexpr uint16_t kOpenFile = 0x3D;
constexpr uint16_t kCloseHandle = 0x3E;
constexpr uint16_t kReadHandle = 0x3F;
constexpr uint16_t kWriteHandle = 0x40;
constexpr uint16_t kDeleteFile = 0x41;
constexpr uint16_t kMovePointer = 0x42;
constexpr uint16_t kGetCurrentDirectory = 0x47;
constexpr uint16_t kTerminate = 0x4C;
constexpr uint16_t kFindFirst = 0x4E;
constexpr uint16_t kFindNext = 0x4F;
constexpr uint16_t kRenameFile = 0x56;
constexpr uint16_t kGetAttributes = 0x4300;
constexpr uint16_t kSetAttributes = 0x4301;
constexpr uint16_t kGetFileTime = 0x5700;
constexpr uint16_t kSetFileTime = 0x5701;

constexpr uint8_t FunctionAh(uint16_t function) {
    return static_cast<uint8_t>(function > 0xFF ? function >> 8 : function);
}
// AX for a call: the number in AH, and for a number of four digits its second half in AL.
constexpr uint16_t FunctionAx(uint16_t function) {
    return function > 0xFF ? function : static_cast<uint16_t>(function << 8);
}

// The error numbers. MS-DOS's own:
constexpr uint16_t kNoError = 0;
constexpr uint16_t kInvalidFunction = 1; // also a value of AL the function does not know
constexpr uint16_t kFileNotFound = 2;
constexpr uint16_t kPathNotFound = 3;
constexpr uint16_t kTooManyOpenFiles = 4; // no handle left
constexpr uint16_t kAccessDenied = 5;
constexpr uint16_t kInvalidHandle = 6;
constexpr uint16_t kNotEnoughMemory = 8;
constexpr uint16_t kInvalidAccessCode = 12;
constexpr uint16_t kInvalidData = 13; // a time stamp no calendar time stands for
constexpr uint16_t kInvalidDrive = 15;       // also the services' own, when a drive cannot be made current
constexpr uint16_t kIsCurrentDirectory = 16; // a directory to remove is the current one of a drive
constexpr uint16_t kNotSameDevice = 17;
constexpr uint16_t kNoMoreFiles = 18;
constexpr uint16_t kFileExists = 80; // a name already taken, where no function here replaces it
constexpr uint16_t kGeneralFailure = 31; // a failure of no kind named here
// The services' own:
constexpr uint16_t kDiskReadError = 100;  // fewer records read than asked
constexpr uint16_t kDiskWriteError = 101; // fewer records written than asked
constexpr uint16_t kFileNotBound = 102;   // a file variable that no name was ever bound to
constexpr uint16_t kFileNotOpen = 103;
constexpr uint16_t kNotOpenForInput = 104;
constexpr uint16_t kNotOpenForOutput = 105;
constexpr uint16_t kInvalidNumber = 106; // a text that is no whole number of 32 bits (ParseNumber)
// The critical errors: 150 plus the device code (0-12) that the handler of interrupt 24h is given.
constexpr uint16_t kFirstCriticalError = 150;
constexpr uint16_t kWriteProtected = 150;
constexpr uint16_t kUnknownUnit = 151;
constexpr uint16_t kDriveNotReady = 152;
constexpr uint16_t kUnknownCommand = 153;
constexpr uint16_t kDataError = 154; // CRC
constexpr uint16_t kBadRequestLength = 155;
constexpr uint16_t kSeekError = 156;
constexpr uint16_t kUnknownMedia = 157;
constexpr uint16_t kSectorNotFound = 158;
constexpr uint16_t kOutOfPaper = 159;
constexpr uint16_t kWriteFault = 160;
constexpr uint16_t kReadFault = 161;
constexpr uint16_t kHardwareFailure = 162; // device code 12, the general failure of a device
// A function below 39h has no error numbers: a critical error fails it with FFFFh instead.
constexpr uint16_t kCriticalFailure = 0xFFFF;
constexpr bool HasErrorNumbers(uint8_t ah) {
    return ah >= 0x39;
}
// The stops of the run that are no failed operation:
constexpr uint16_t kDivisionByZero = 200;
constexpr uint16_t kRangeError = 201; // a record number whose byte position needs more than 32 bits
constexpr uint16_t kStackOverflow = 202;

// 36h's sectors per cluster for an invalid drive.
constexpr uint16_t kInvalidDriveSectors = 0xFFFF;

struct NumberName {
    uint16_t number;
    const char* name;
};

inline constexpr NumberName kFunctionNames[] = {
    {kWriteCharacter, "WriteCharacter"},
    {kSelectDrive, "SelectDrive"},
    {kCurrentDrive, "CurrentDrive"},
    {kSetTransferArea, "SetTransferArea"},
    {kSetVector, "SetVector"},
    {kGetDate, "GetDate"},
    {kGetTime, "GetTime"},
    {kGetVersion, "GetVersion"},
    {kGetVector, "GetVector"},
    {kGetDriveFigures, "GetDriveFigures"},
    {kMakeDirectory, "MakeDirectory"},
    {kRemoveDirectory, "RemoveDirectory"},
    {kChangeDirectory, "ChangeDirectory"},
    {kCreateFile, "CreateFile"},
    {kOpenFile, "OpenFile"},
    {kCloseHandle, "CloseHandle"},
    {kReadHandle, "ReadHandle"},
    {kWriteHandle, "WriteHandle"},
    {kDeleteFile, "DeleteFile"},
    {kMovePointer, "MovePointer"},
    {kGetCurrentDirectory, "GetCurrentDirectory"},
    {kTerminate, "Terminate"},
    {kFindFirst, "FindFirst"},
    {kFindNext, "FindNext"},
    {kRenameFile, "RenameFile"},
    {kGetAttributes, "GetAttributes"},
    {kSetAttributes, "SetAttributes"},
    {kGetFileTime, "GetFileTime"},
    {kSetFileTime, "SetFileTime"},
};

inline constexpr NumberName kErrorNames[] = {
    {kNoError, "NoError"},
    {kInvalidFunction, "InvalidFunction"},
    {kFileNotFound, "FileNotFound"},
    {kPathNotFound, "PathNotFound"},
    {kTooManyOpenFiles, "TooManyOpenFiles"},
    {kAccessDenied, "AccessDenied"},
    {kInvalidHandle, "InvalidHandle"},
    {kNotEnoughMemory, "NotEnoughMemory"},
    {kInvalidAccessCode, "InvalidAccessCode"},
    {kInvalidData, "InvalidData"},
    {kInvalidDrive, "InvalidDrive"},
    {kIsCurrentDirectory, "IsCurrentDirectory"},
    {kNotSameDevice, "NotSameDevice"},
    {kNoMoreFiles, "NoMoreFiles"},
    {kGeneralFailure, "GeneralFailure"},
    {kDiskReadError, "DiskReadError"},
    {kDiskWriteError, "DiskWriteError"},
    {kFileNotBound, "FileNotBound"},
    {kFileNotOpen, "FileNotOpen"},
    {kNotOpenForInput, "NotOpenForInput"},
    {kNotOpenForOutput, "NotOpenForOutput"},
    {kInvalidNumber, "InvalidNumber"},
    {kWriteProtected, "WriteProtected"},
    {kUnknownUnit, "UnknownUnit"},
    {kDriveNotReady, "DriveNotReady"},
    {kUnknownCommand, "UnknownCommand"},
    {kDataError, "DataError"},
    {kBadRequestLength, "BadRequestLength"},
    {kSeekError, "SeekError"},
    {kUnknownMedia, "UnknownMedia"},
    {kSectorNotFound, "SectorNotFound"},
    {kOutOfPaper, "OutOfPaper"},
    {kWriteFault, "WriteFault"},
    {kReadFault, "ReadFault"},
    {kHardwareFailure, "HardwareFailure"},
    {kDivisionByZero, "DivisionByZero"},
    {kRangeError, "RangeError"},
    {kStackOverflow, "StackOverflow"},
    {kCriticalFailure, "CriticalFailure"},
};

// The attribute bits by their names, lowest first.
inline constexpr NumberName kAttributeNames[] = {
    {ReadOnly, "ReadOnly"},       {Hidden, "Hidden"},       {SystemFile, "SystemFile"},
    {VolumeLabel, "VolumeLabel"}, {Directory, "Directory"}, {Archive, "Archive"},
};

template <size_t N> constexpr bool InRisingOrder(const NumberName (&table)[N]) {
    for (size_t i = 1; i < N; ++i)
        if (table[i - 1].number >= table[i].number)
            return false;
    return true;
}
// Each number once, in rising order: a number named twice stops the build.
static_assert(InRisingOrder(kFunctionNames));
static_assert(InRisingOrder(kErrorNames));
static_assert(InRisingOrder(kAttributeNames));

template <size_t N> constexpr const char* NameIn(const NumberName (&table)[N], uint16_t number) {
    for (const NumberName& entry : table)
        if (entry.number == number)
            return entry.name;
    return nullptr;
}
// The name of a function or an error number, nullptr for one that has none here.
constexpr const char* FunctionName(uint16_t function) {
    return NameIn(kFunctionNames, function);
}
constexpr const char* ErrorName(uint16_t error) {
    return NameIn(kErrorNames, error);
}

} // namespace msdos
