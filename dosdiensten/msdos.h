#pragma once

// The MS-DOS functions that the services call: one interface, implemented once for the Linux host
// (host/) and once for real mode (dos/). Names and paths pass as zero-terminated 8-bit strings;
// a failure comes back as the MS-DOS error number, unchanged.

#include <stdint.h>

#include "dosdiensten/code_location.h"
#include "dosdiensten/dos_numbers.h"

namespace msdos {

// A failure on its way back: the MS-DOS error number that a failing Status or Result is made of.
struct Failure {
    uint16_t error;
};

// The outcome of a call that gives nothing back but success or an MS-DOS error number.
class [[nodiscard]] Status {
  public:
    constexpr Status(uint16_t error) : error_(error) {}
    constexpr Status(Failure failure) : error_(failure.error) {}
    constexpr bool Ok() const { return error_ == kNoError; }
    constexpr uint16_t Error() const { return error_; }
    // The error passed on, as the caller's own failure: `return status.PassOn();`.
    constexpr Failure PassOn() const { return {error_}; }

  private:
    uint16_t error_;
};

// A value, or the MS-DOS error number that took its place. The value is there only after Ok():
// Value() of a failure stops a hosted build at once.
template <class T> class [[nodiscard]] Result {
  public:
    constexpr Result(T value) : value_(static_cast<T&&>(value)), error_(kNoError) {}
    constexpr Result(Failure failure) : value_(), error_(failure.error) {}
    constexpr bool Ok() const { return error_ == kNoError; }
    constexpr uint16_t Error() const { return error_; }
    constexpr Failure PassOn() const { return {error_}; }
    constexpr T& Value() {
        Checked();
        return value_;
    }
    constexpr const T& Value() const {
        Checked();
        return value_;
    }

  private:
    constexpr void Checked() const {
#if __STDC_HOSTED__
        if (!Ok())
            __builtin_trap();
#endif
    }

    T value_;
    uint16_t error_;
};

// The four words of function 36h; sectorsPerCluster is kInvalidDriveSectors for an invalid drive.
struct DriveFigures {
    uint16_t sectorsPerCluster;
    uint16_t freeClusters;
    uint16_t bytesPerSector;
    uint16_t totalClusters;
};

// 2Ah: the date; the day of the week 0 for Sunday.
struct Date {
    uint16_t year;
    uint8_t month, day, dayOfWeek;
};
// 2Ch: the time of day.
struct Time {
    uint8_t hour, minute, second, hundredths;
};
// 30h: the version, 5.0 as major 5, minor 0.
struct Version {
    uint8_t major, minor;
};

void WriteCharacter(uint8_t character);                             // 06h, to standard output
void SelectDrive(uint8_t drive);                                    // 0Eh, 0 = A:
uint8_t CurrentDrive();                                             // 19h, 0 = A:
void SetTransferArea(void* area);                                   // 1Ah
void InstallHandlers();                                             // 35h/25h: save, take over 00h 23h 24h
Date GetDate();                                                     // 2Ah
Time GetTime();                                                     // 2Ch
Version GetVersion();                                               // 30h
void RestoreHandlers();                                             // 25h: put the saved ones back
DriveFigures GetDriveFigures(uint8_t drive);                        // 36h, 0 = current, 1 = A:
Status MakeDirectory(const char* path);                             // 39h
Status RemoveDirectory(const char* path);                           // 3Ah
Status ChangeDirectory(const char* path);                           // 3Bh
Result<uint16_t> CreateFile(const char* name, uint16_t attributes); // 3Ch
Result<uint16_t> OpenFile(const char* name, uint8_t access);        // 3Dh
Status CloseHandle(uint16_t handle);                                // 3Eh
Result<uint16_t> ReadHandle(uint16_t handle, void* data, uint16_t count);        // 3Fh, bytes read
Result<uint16_t> WriteHandle(uint16_t handle, const void* data, uint16_t count); // 40h, bytes written
Status DeleteFile(const char* name);                                             // 41h
// 42h: the offset (CX:DX) counted from kFromStart (unsigned), kFromCurrent or kFromEnd (signed);
// the new position.
Result<uint32_t> MovePointer(uint16_t handle, uint8_t origin, uint32_t offset);
Result<uint16_t> GetAttributes(const char* name);                                // 4300h
Status SetAttributes(const char* name, uint16_t attributes);                     // 4301h
Status GetCurrentDirectory(uint8_t drive, char (&directory)[kCurrentDirectorySize]); // 47h, 0 = current, 1 = A:
[[noreturn]] void Terminate(uint8_t returnCode);                                 // 4Ch
Status FindFirst(const char* pattern, uint16_t attributes); // 4Eh, a SearchRecord at the transfer area
Status FindNext();                                          // 4Fh
Status RenameFile(const char* from, const char* to);        // 56h
Result<uint32_t> GetFileTime(uint16_t handle);              // 5700h: the packed stamp, time word low
Status SetFileTime(uint16_t handle, uint32_t stamp);        // 5701h

// What the program was started with, no MS-DOS call (on DOS from the program segment prefix).
// The command tail as kept at 80h, at most 126 characters; its length.
uint8_t CommandTail(uint8_t (&tail)[kCommandTailLength]);
// The program's own path (on DOS after the environment's strings), its first `room` bytes and a
// zero; its length.
uint16_t ProgramPath(char* path, uint16_t room);
// The value of the name in the environment (the name's bytes and letter case as given), its first
// `room` bytes and a zero; false when the environment has no such name.
bool EnvironmentValue(const char* name, char* value, uint16_t room);

// The stop message's form of a code address of this program (a return address, or a faulting one).
CodeLocation LocationOf(const void* codeAddress);

} // namespace msdos
