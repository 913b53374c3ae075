// The MS-DOS functions of the page: drive C: is the volume in memory (drive.h), each call marked
// at its start and its end for the run's watcher (the trace panel, Step, Fail).
#include <string.h>

#include "dosdiensten/fat/search_result.h"
#include "dosdiensten/msdos.h"
#include "dosdiensten/search.h"
#include "dosdiensten/trace/watched_call.h"
#include "dosdiensten/web/drive.h"
#include "dosdiensten/web/page_imports.h"
#include "dosdiensten/web/run.h"

namespace msdos {
namespace {

// Handles 0 to 4 are the standard devices, as on DOS; the volume's handles follow.
constexpr uint16_t kFirstFileHandle = 5;
// Exclusive upper bound: file handles run from 5 to 19, so at most fifteen volume numbers, 0 to
// 14, can be handed out. FileHandle and VolumeHandle both depend on it and must agree.
constexpr uint16_t kHandles = 20;

// The address SetTransferArea last stored. FindFirst and FindNext treat it as a SearchRecord, so
// it must point to room for one before either is called.
void* transferArea = nullptr;

// Turns the volume's own number into a program's handle, the reverse of VolumeHandle: 0 becomes 5
// and 14 becomes 19. An error from the volume goes through unchanged.
Result<uint16_t> FileHandle(Result<uint8_t> opened) {
    if (!opened.Ok())
        return opened.PassOn();
    // Number 15 would give handle 20, which VolumeHandle refuses. The volume has already opened
    // the file by now, so it is closed again; otherwise its slot would stay taken with no handle
    // to release it.
    if (opened.Value() + kFirstFileHandle >= kHandles) {
        (void)web::Drive().CloseHandle(opened.Value());
        return Failure{kTooManyOpenFiles};
    }
    return static_cast<uint16_t>(opened.Value() + kFirstFileHandle);
}

// The volume's number of a file handle, or kNoHandle.
uint8_t VolumeHandle(uint16_t handle) {
    // The standard devices are no files of the volume, so every call that goes through here
    // answers kInvalidHandle for them. Without the lower bound the subtraction would wrap: handle
    // 4 would become 255.
    if (handle < kFirstFileHandle || handle >= kHandles)
        return fat::Volume::kNoHandle;
    return static_cast<uint8_t>(handle - kFirstFileHandle);
}

} // namespace

void WriteCharacter(uint8_t character) {
    msdos::Watched<kWriteCharacter>([&] { lab_message(character); }, character);
}

// Selecting has no effect beyond being watched, since CurrentDrive answers C whatever was asked
// for.
void SelectDrive(uint8_t drive) {
    msdos::Watched<kSelectDrive>([&] {}, drive);
}

uint8_t CurrentDrive() {
    return msdos::Watched<kCurrentDrive>([&] { return kDriveC; });
}

// Only the address is kept. The memory stays the caller's and must live as long as searches use
// it.
void SetTransferArea(void* area) {
    msdos::Watched<kSetTransferArea>([&] { transferArea = area; }, area);
}

void InstallHandlers() {}
void RestoreHandlers() {}

// The packed stamp holds no day of the week, so it is worked out here from the date.
Date GetDate() {
    return msdos::Watched<kGetDate>([&] {
        DateAndTime now;
        SplitTimeStamp(web::DriveClock(), now);
        Date date{now.Year, static_cast<uint8_t>(now.Month), static_cast<uint8_t>(now.Day), 0};
        // Zeller's rule for the day of the week, 0 for Sunday.
        int y = date.year, m = date.month;
        // January and February count as months 13 and 14 of the year before, which puts the leap
        // day at the end of the counted year.
        if (m < 3) {
            m += 12;
            --y;
        }
        // All divisions drop the remainder, and h is 0 for Saturday. For 1 January 2000, y is 1999
        // and m is 13: 1 + 36 + 1999 + 499 - 19 + 4 = 2520, which leaves 0.
        const int h = (date.day + 13 * (m + 1) / 5 + y + y / 4 - y / 100 + y / 400) % 7;
        // Shifts the count from Saturday-first to Sunday-first: Saturday's 0 becomes 6, Sunday's 1
        // becomes 0.
        date.dayOfWeek = static_cast<uint8_t>((h + 6) % 7);
        return date;
    });
}

Time GetTime() {
    return msdos::Watched<kGetTime>([&] {
        uint32_t hundredths = 0; // of the stamp's two seconds
        DateAndTime now;
        SplitTimeStamp(lab_now(&hundredths), now);
        // The stamp counts seconds in steps of two, so the hundredths run up to 199 and carry the
        // odd second. A stamp at 58 seconds with 137 hundredths gives 59 seconds and 37
        // hundredths.
        return Time{static_cast<uint8_t>(now.Hour), static_cast<uint8_t>(now.Minute),
                    static_cast<uint8_t>(now.Second + hundredths / 100), static_cast<uint8_t>(hundredths % 100)};
    });
}

Version GetVersion() {
    return msdos::Watched<kGetVersion>([&] { return Version{5, 0}; });
}

DriveFigures GetDriveFigures(uint8_t drive) {
    return msdos::Watched<kGetDriveFigures>(
        [&] {
            // Drive 0 means the current drive, which is C. This result has no error code, so
            // another drive is reported through the marker in the first figure.
            if (drive != 0 && drive != NumberOfDrive(kDriveC))
                return DriveFigures{kInvalidDriveSectors, 0, 0, 0};
            return web::Drive().GetDriveFigures();
        },
        drive);
}

Status MakeDirectory(const char* path) {
    return msdos::Watched<kMakeDirectory>(
        [&]() -> Status {
            const char* below = web::BelowDrive(path);
            if (below == nullptr)
                return {kPathNotFound};
            return web::Drive().MakeDirectory(web::CurrentDirectory(), below);
        },
        path);
}

Status RemoveDirectory(const char* path) {
    return msdos::Watched<kRemoveDirectory>(
        [&]() -> Status {
            const char* below = web::BelowDrive(path);
            if (below == nullptr)
                return {kPathNotFound};
            return web::Drive().RemoveDirectory(web::CurrentDirectory(), below);
        },
        path);
}

Status ChangeDirectory(const char* path) {
    return msdos::Watched<kChangeDirectory>(
        [&]() -> Status {
            const char* below = web::BelowDrive(path);
            // A path with nothing after the drive names no directory to change to, so it is
            // refused before the volume sees it.
            if (below == nullptr || below[0] == 0)
                return {kPathNotFound};
            // The volume reads the current directory while it resolves the path, so the new one
            // goes into a separate buffer. It is copied over only on success; a failed change
            // leaves the current directory as it was.
            char directory[kCurrentDirectorySize];
            Status changed = web::Drive().ChangeDirectory(web::CurrentDirectory(), below, directory);
            if (changed.Ok())
                memcpy(web::CurrentDirectory(), directory, sizeof directory);
            return changed;
        },
        path);
}

Result<uint16_t> CreateFile(const char* name, uint16_t attributes) {
    return msdos::Watched<kCreateFile>(
        [&]() -> Result<uint16_t> {
            const char* below = web::BelowDrive(name);
            if (below == nullptr)
                return Failure{kPathNotFound};
            return FileHandle(
                web::Drive().CreateFile(web::CurrentDirectory(), below, static_cast<uint8_t>(attributes)));
        },
        name, attributes);
}

Result<uint16_t> OpenFile(const char* name, uint8_t access) {
    return msdos::Watched<kOpenFile>(
        [&]() -> Result<uint16_t> {
            // AL: the access code in bits 0-2, bit 3 reserved, the sharing mode (0-4) in bits 4-6.
            const uint8_t mode = access & 0x07;
            // Checked before the name, so a bad access code wins over a bad path. 42h passes (mode
            // 2, sharing 4); 50h fails because its sharing mode is 5. Bit 7 is not looked at.
            if (mode > kReadWriteAccess || (access & 0x08) != 0 || ((access >> 4) & 0x07) > 4)
                return Failure{kInvalidAccessCode};
            const char* below = web::BelowDrive(name);
            if (below == nullptr)
                return Failure{kPathNotFound};
            // The sharing mode has been checked but goes no further: the volume gets the access
            // mode alone.
            return FileHandle(web::Drive().OpenFile(web::CurrentDirectory(), below, mode));
        },
        name, access);
}

Status CloseHandle(uint16_t handle) {
    return msdos::Watched<kCloseHandle>(
        [&]() -> Status {
            const uint8_t number = VolumeHandle(handle);
            if (number == fat::Volume::kNoHandle)
                return {kInvalidHandle};
            return web::Drive().CloseHandle(number);
        },
        handle);
}

Result<uint16_t> ReadHandle(uint16_t handle, void* data, uint16_t count) {
    return msdos::WatchedTransfer<kReadHandle>(
        [&](uint16_t moved) -> Result<uint16_t> {
            const uint8_t number = VolumeHandle(handle);
            if (number == fat::Volume::kNoHandle)
                return Failure{kInvalidHandle};
            // Uses moved, the count WatchedTransfer hands in, rather than the caller's count, so
            // the wrapper's decision about the size holds for the volume.
            return web::Drive().ReadHandle(number, data, moved);
        },
        handle, data, count);
}

Result<uint16_t> WriteHandle(uint16_t handle, const void* data, uint16_t count) {
    return msdos::WatchedTransfer<kWriteHandle>(
        [&](uint16_t moved) -> Result<uint16_t> {
            const uint8_t number = VolumeHandle(handle);
            if (number == fat::Volume::kNoHandle)
                return Failure{kInvalidHandle};
            // A count of 0 is passed on like any other. On DOS such a write sets the file's length
            // at the pointer, which is why WriteRecords returns early when it has nothing to
            // write.
            return web::Drive().WriteHandle(number, data, moved);
        },
        handle, data, count);
}

Status DeleteFile(const char* name) {
    return msdos::Watched<kDeleteFile>(
        [&]() -> Status {
            const char* below = web::BelowDrive(name);
            if (below == nullptr)
                return {kPathNotFound};
            return web::Drive().DeleteFile(web::CurrentDirectory(), below);
        },
        name);
}

Result<uint32_t> MovePointer(uint16_t handle, uint8_t origin, uint32_t offset) {
    return msdos::Watched<kMovePointer>(
        [&]() -> Result<uint32_t> {
            const uint8_t number = VolumeHandle(handle);
            if (number == fat::Volume::kNoHandle)
                return Failure{kInvalidHandle};
            return web::Drive().SeekHandle(number, origin, offset);
        },
        handle, origin, offset);
}

Result<uint16_t> GetAttributes(const char* name) {
    return msdos::Watched<kGetAttributes>(
        [&]() -> Result<uint16_t> {
            const char* below = web::BelowDrive(name);
            if (below == nullptr)
                return Failure{kPathNotFound};
            Result<uint8_t> attributes = web::Drive().GetAttributes(web::CurrentDirectory(), below);
            // The volume answers with an 8-bit result and the caller expects a 16-bit one, so
            // error and value are carried over separately.
            if (!attributes.Ok())
                return attributes.PassOn();
            return uint16_t{attributes.Value()};
        },
        name);
}

Status SetAttributes(const char* name, uint16_t attributes) {
    return msdos::Watched<kSetAttributes>(
        [&]() -> Status {
            const char* below = web::BelowDrive(name);
            if (below == nullptr)
                return {kPathNotFound};
            return web::Drive().SetAttributes(web::CurrentDirectory(), below, attributes);
        },
        name, attributes);
}

Status GetCurrentDirectory(uint8_t drive, char (&directory)[kCurrentDirectorySize]) {
    return msdos::Watched<kGetCurrentDirectory>(
        [&]() -> Status {
            if (drive != 0 && drive != NumberOfDrive(kDriveC))
                return {kInvalidDrive};
            // Copies the whole buffer, not just the text. The parameter is a reference to an
            // array, so sizeof gives its full size and the compiler holds callers to it. The text
            // has no drive or leading backslash, and is empty for the root.
            memcpy(directory, web::CurrentDirectory(), sizeof directory);
            return {kNoError};
        },
        drive, directory);
}

void Terminate(uint8_t returnCode) {
    msdos::Watched<kTerminate>(
        [&] {
            (void)web::Drive().CloseAll();
            // Does not return, so the files have to be closed before it.
            web::EndTheRun(returnCode);
        },
        returnCode);
    __builtin_unreachable();
}

Status FindFirst(const char* pattern, uint16_t attributes) {
    return msdos::Watched<kFindFirst>(
        [&]() -> Status {
            const char* below = web::BelowDrive(pattern);
            if (below == nullptr)
                return {kPathNotFound};
            // The search's position is kept in the caller's record, not in this module, so a
            // program can run several searches by switching transfer areas.
            SearchRecord& record = *static_cast<SearchRecord*>(transferArea);
            fat::SearchState state;
            state.drive = kDriveC;
            fat::FoundEntry found;
            Status step = web::Drive().FindFirst(web::CurrentDirectory(), below, attributes, state.continuation, found);
            // On failure the record is left untouched, with whatever an earlier search put there.
            if (!step.Ok())
                return step;
            memcpy(record.State, &state, sizeof state);
            fat::WriteFound(record, found);
            return step;
        },
        pattern, attributes);
}

Status FindNext() {
    return msdos::Watched<kFindNext>([&]() -> Status {
        SearchRecord& record = *static_cast<SearchRecord*>(transferArea);
        fat::SearchState state;
        memcpy(&state, record.State, sizeof state);
        // FindFirst stores this drive in the state. A record without it holds no search of this
        // volume, and its continuation must not be used.
        if (state.drive != kDriveC)
            return {kNoMoreFiles};
        fat::FoundEntry found;
        Status step = web::Drive().FindNext(state.continuation, found);
        // The position is stored even when the step fails, while the found entry is written only
        // on success, so after the last match the record still shows that entry.
        memcpy(record.State, &state, sizeof state);
        if (step.Ok())
            fat::WriteFound(record, found);
        return step;
    });
}

Status RenameFile(const char* from, const char* to) {
    return msdos::Watched<kRenameFile>(
        [&]() -> Status {
            const char* fromBelow = web::BelowDrive(from);
            const char* toBelow = web::BelowDrive(to);
            // When both names are off the drive, the source's error is the one reported.
            if (fromBelow == nullptr)
                return {kPathNotFound};
            if (toBelow == nullptr)
                return {kNotSameDevice};
            return web::Drive().RenameFile(web::CurrentDirectory(), fromBelow, toBelow);
        },
        from, to);
}

Result<uint32_t> GetFileTime(uint16_t handle) {
    return msdos::Watched<kGetFileTime>(
        [&]() -> Result<uint32_t> {
            const uint8_t number = VolumeHandle(handle);
            if (number == fat::Volume::kNoHandle)
                return Failure{kInvalidHandle};
            return web::Drive().GetFileTime(number);
        },
        handle);
}

Status SetFileTime(uint16_t handle, uint32_t stamp) {
    return msdos::Watched<kSetFileTime>(
        [&]() -> Status {
            const uint8_t number = VolumeHandle(handle);
            if (number == fat::Volume::kNoHandle)
                return {kInvalidHandle};
            return web::Drive().SetFileTime(number, stamp);
        },
        handle, stamp);
}

// Not a watched call, so it adds nothing to the trace or the count. Only the returned number of
// bytes is written, without a closing zero.
uint8_t CommandTail(uint8_t (&tail)[kCommandTailLength]) {
    return web::CommandTailOfRun(tail);
}

// The room includes the closing zero, the result does not: with room 8, "C:\A.COM" is cut to its
// first 7 characters. Room 0 writes nothing and returns 0.
uint16_t ProgramPath(char* path, uint16_t room) {
    return web::ProgramPathOfRun(path, room);
}

// There is no environment here, so every name is reported as absent. The value is still made an
// empty string when there is room, so a caller may read it either way.
bool EnvironmentValue(const char*, char* value, uint16_t room) {
    if (room > 0)
        value[0] = 0;
    return false;
}

// A page has no code addresses to show: the location is the number of the MS-DOS call in the run
// (its line in the trace panel) whose failure stopped it, in the offset.
CodeLocation LocationOf(const void*) {
    // The count rises only in PageWatcher's Starting, so a run started without watching gives 0.
    // It has 16 bits and begins again at 0 after 65535.
    return {0, web::CallsSoFar()};
}

} // namespace msdos
