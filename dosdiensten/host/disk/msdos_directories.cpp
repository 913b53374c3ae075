// The directory and drive functions: 0Eh, 19h, 36h, 39h, 3Ah, 3Bh and 47h; the start directory.
#include <errno.h>
#include <stdlib.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <new>
#include <utility>

#include "dosdiensten/disk_rules/disk_figures.h"
#include "dosdiensten/host/disk/attributes.h"
#include "dosdiensten/host/disk/dos_error.h"
#include "dosdiensten/host/disk/drives.h"
#include "dosdiensten/host/disk/host_path.h"
#include "dosdiensten/host/disk/msdos_volume.h"
#include "dosdiensten/host/disk/path_walk.h"
#include "dosdiensten/host/disk/start_directory.h"
#include "dosdiensten/host/system/setup_failure.h"
#include "dosdiensten/host/process/memory_shortage.h"
#include "dosdiensten/host/trace/system_calls.h"
#include "dosdiensten/host/trace/trace.h"
#include "dosdiensten/msdos.h"
#include "dosdiensten/search.h"
#include "dosdiensten/trace/watched_call.h"

namespace msdos {
namespace {


// The number goes on as it came: no range or existence test is made here, and nothing is reported
// back.
void SelectDriveOnHost(uint8_t drive) {
    host::SetCurrentDriveNumber(drive);
}

uint8_t CurrentDriveOnHost() {
    return host::CurrentDriveNumber();
}

Status ChangeDirectoryOnHost(const char* path) try {
    // A path on a volume drive is handled wholly by host::onvolume. The rest of the function deals
    // with directories of the host.
    if (host::VolumePath on = host::VolumeOfPath(path); on.volume != nullptr)
        return host::onvolume::ChangeDirectory(on);
    Result<host::PathWalk> walked = host::WalkToLast(path);
    if (!walked.Ok())
        return walked.PassOn();
    host::PathWalk& walk = walked.Value();
    // Looking at path[0] first keeps an empty path from being read past its terminator. "C:"
    // leaves nothing after the colon and is refused below, while "C:\" leaves "\" and goes on.
    const char* afterDrive = path[0] != 0 && path[1] == ':' ? path + 2 : path;
    if (afterDrive[0] == 0)
        return {kPathNotFound};
    // The walk stops short of the last component, which is entered here. With length 0 there is
    // none, and the walk already stands at its goal.
    if (walk.lastLength > 0)
        if (Status entered = host::EnterComponent(walk, walk.last, walk.lastLength); !entered.Ok())
            return entered;
    // Measured only now, because the last component counts towards the length too. Every refusal
    // so far leaves the current directory as it was.
    if (walk.dosBelowRoot.size() > kCurrentDirectoryLength)
        return {kPathNotFound};
    // The walk gives up its open directory here and must not be used for it afterwards. Selecting
    // the drive is a separate step, which EnterStartDirectory makes itself.
    host::SetCurrentDirectory(walk.drive, walk.dosBelowRoot.c_str(), walk.hostBelowRoot.c_str(),
                              std::move(walk.directory));
    return {kNoError};
} catch (const std::bad_alloc&) {
    return host::NotEnoughMemory();
}

Status GetCurrentDirectoryOnHost(uint8_t drive, char (&directory)[kCurrentDirectorySize]) {
    uint8_t number = DriveOfNumber(drive, host::CurrentDriveNumber());
    if (!host::DriveExists(number))
        return {kInvalidDrive};
    const char* current = host::CurrentDirectoryDos(number);
    size_t length = strlen(current);
    // A longer path is cut, not refused. The terminator then lands at index
    // kCurrentDirectoryLength, so the array needs at least one byte more than that.
    if (length > kCurrentDirectoryLength)
        length = kCurrentDirectoryLength;
    memcpy(directory, current, length);
    directory[length] = 0;
    return {kNoError};
}

// An invalid drive, and one that is not ready, give FFFFh: a critical error below 39h fails so.
DriveFigures GetDriveFiguresOnHost(uint8_t drive) try {
    constexpr DriveFigures invalid = {kInvalidDriveSectors, 0, 0, 0};
    uint8_t letter = DriveOfNumber(drive, CurrentDriveOnHost());
    // Despite its name this is a drive index, not a character. It is checked before it is used to
    // look up a volume or a root.
    if (letter >= kDriveCount)
        return invalid;
    if (fat::Volume* volume = host::VolumeOfDrive(letter); volume != nullptr)
        return host::onvolume::GetDriveFigures(*volume);
    Result<int> root = host::DriveRootDirectory(letter);
    struct statfs figures;
    // The order matters: the descriptor is taken only from a good result, and figures holds values
    // only once Fstatfs has succeeded.
    if (!root.Ok() || host::sys::Fstatfs(root.Value(), &figures) != 0)
        return invalid;
    // The block counts are in units of f_frsize, with f_bsize standing in where that is 0. With a
    // unit of 4096, 1000 blocks make 4,096,000 bytes. The products are formed in 64 bits.
    uint64_t unit = figures.f_frsize != 0 ? figures.f_frsize : figures.f_bsize;
    return msdos::DriveFiguresFor(uint64_t{figures.f_blocks} * unit, uint64_t{figures.f_bavail} * unit);
} catch (const std::bad_alloc&) {
    (void)host::NotEnoughMemory(); // 36h fails in one way only
    // Spelled out again because the handler of a function try block cannot see the constant
    // declared in the body.
    return {kInvalidDriveSectors, 0, 0, 0};
}

// The new directory takes its DOS name in capitals: "C:\Test " makes TEST.
Status MakeDirectoryOnHost(const char* path) try {
    if (host::VolumePath on = host::VolumeOfPath(path); on.volume != nullptr)
        return host::onvolume::MakeDirectory(on);
    Result<host::ResolvedPath> resolvedDirectory = host::ResolvePath(path);
    if (!resolvedDirectory.Ok())
        return resolvedDirectory.PassOn();
    const host::ResolvedPath& directory = resolvedDirectory.Value();
    // A file of that name refuses the call just as a directory does.
    if (directory.exists || directory.isRoot) {
        host::trace::Because(directory.isRoot ? "the drive's root" : "an entry of that name is there");
        return {kAccessDenied};
    }
    // Should an entry appear after the look above, mkdirat fails instead of taking it over. The
    // process's umask narrows the mode 0777.
    if (host::sys::Mkdirat(directory.parent.fd.Get(), directory.name.c_str(), 0777) != 0)
        return {host::DosErrorFromHost(errno, host::Missing::Path)};
    return {kNoError};
} catch (const std::bad_alloc&) {
    return host::NotEnoughMemory();
}

// A link is no directory to remove, whatever it leads to: 3 as for a file, 5 when it is blocked.
Status RemoveDirectoryOnHost(const char* path) try {
    if (host::VolumePath on = host::VolumeOfPath(path); on.volume != nullptr)
        return host::onvolume::RemoveDirectory(on);
    Result<host::ResolvedPath> resolvedDirectory = host::ResolvePath(path);
    if (!resolvedDirectory.Ok())
        return resolvedDirectory.PassOn();
    const host::ResolvedPath& directory = resolvedDirectory.Value();
    const host::EntryLook& entry = directory.entry;
    // Tested before the next check, which would otherwise answer a blocked entry with
    // kPathNotFound.
    if (entry.kind == host::EntryKind::Blocked)
        return {kAccessDenied};
    if (entry.kind != host::EntryKind::Directory)
        return {kPathNotFound};
    // This comes before the root test, so a root that is some drive's current directory gives
    // kIsCurrentDirectory, and another root kAccessDenied.
    if (host::IsCurrentDirectoryOfAnyDrive(entry.status))
        return {kIsCurrentDirectory};
    if (directory.isRoot)
        return {kAccessDenied};
    Result<uint8_t> attributes = host::ReadDosAttributes(entry.directory.fd.Get(), entry.name.c_str(),
                                                         entry.status.st_mode, directory.name.c_str());
    if (!attributes.Ok())
        return attributes.PassOn();
    // The host goes by the parent's permissions when it removes a directory, so the entry's own
    // ReadOnly has to be enforced here.
    if ((attributes.Value() & ReadOnly) != 0)
        return {kAccessDenied};
    // This names the entry in its parent, not what it resolved to. A link to a directory can get
    // this far, and AT_REMOVEDIR then refuses it; a directory that is not empty fails here too.
    if (host::sys::Unlinkat(directory.parent.fd.Get(), directory.name.c_str(), AT_REMOVEDIR) != 0)
        return {host::DosErrorFromHost(errno, host::Missing::Path)};
    return {kNoError};
} catch (const std::bad_alloc&) {
    return host::NotEnoughMemory();
}

} // namespace

// The public functions only wrap their OnHost counterparts: Watched gets the function's constant,
// the work as a lambda, and the arguments once more.
void SelectDrive(uint8_t drive) {
    msdos::Watched<kSelectDrive>([&] { SelectDriveOnHost(drive); }, drive);
}

uint8_t CurrentDrive() {
    return msdos::Watched<kCurrentDrive>([&] { return CurrentDriveOnHost(); });
}

Status ChangeDirectory(const char* path) {
    return msdos::Watched<kChangeDirectory>([&] { return ChangeDirectoryOnHost(path); }, path);
}

Status GetCurrentDirectory(uint8_t drive, char (&directory)[kCurrentDirectorySize]) {
    return msdos::Watched<kGetCurrentDirectory>([&] { return GetCurrentDirectoryOnHost(drive, directory); }, drive, directory);
}

DriveFigures GetDriveFigures(uint8_t drive) {
    return msdos::Watched<kGetDriveFigures>([&] { return GetDriveFiguresOnHost(drive); }, drive);
}

Status MakeDirectory(const char* path) {
    return msdos::Watched<kMakeDirectory>([&] { return MakeDirectoryOnHost(path); }, path);
}

Status RemoveDirectory(const char* path) {
    return msdos::Watched<kRemoveDirectory>([&] { return RemoveDirectoryOnHost(path); }, path);
}

} // namespace msdos

namespace host {

// Takes the starting drive and directory from the environment; an unset or empty variable changes
// nothing. The code relies on EndOnSetUpFailure not coming back, as no return follows its calls.
void EnterStartDirectory() {
    const char* start = getenv("DOS_START_DIRECTORY");
    if (start == nullptr || start[0] == 0)
        return;
    std::string what = "DOS_START_DIRECTORY ";
    what += start;
    // Clearing the bit turns 'c' (63h) into 'C' (43h). A digit such as '1' (31h) becomes 11h and
    // fails the range test below.
    const uint8_t letter = static_cast<uint8_t>(start[0] & ~msdos::kLowerCaseBit);
    if (start[1] != ':' || letter < 'A' || letter > 'Z') {
        what += ": no drive letter and colon in front";
        EndOnSetUpFailure(what.c_str(), 0);
    }
    const uint8_t drive = msdos::DriveOfLetter(letter);
    // For a bare root this is the only check of the drive, since no directory change follows.
    if (!DriveExists(drive)) {
        what += ": no such drive";
        EndOnSetUpFailure(what.c_str(), 0);
    }
    const char* below = start + 2;
    // "C:" and "C:\" both count as the root. ChangeDirectoryOnHost would refuse the first, so
    // neither is passed to it.
    const bool root = below[0] == 0 || (below[0] == '\\' && below[1] == 0);
    if (!root)
        if (msdos::Status entered = msdos::ChangeDirectoryOnHost(start); !entered.Ok()) {
            // The name may be null, and the message then carries the number alone.
            const char* name = msdos::ErrorName(entered.Error());
            what += ": error " + std::to_string(entered.Error());
            if (name != nullptr)
                what += std::string(" (") + name + ")";
            EndOnSetUpFailure(what.c_str(), 0);
        }
    // Selected last, once the directory has been entered.
    SetCurrentDriveNumber(drive);
}

} // namespace host
