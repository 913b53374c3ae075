// The drive table: letters to host directories, each opened once; the current drive, a current
// directory per drive.
#include "dosdiensten/host/disk/drives.h"
#include "dosdiensten/host/trace/system_calls.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <utility>

#include "dosdiensten/host/disk/dos_error.h"
#include "dosdiensten/host/disk/for_tests.h"
#include "dosdiensten/host/disk/host_fd.h"
#include "dosdiensten/host/disk/host_names.h"
#include "dosdiensten/host/disk/volume_drives.h"
#include "dosdiensten/host/system/setup_failure.h"
#include "dosdiensten/host/trace/trace.h"

namespace host {

namespace {

struct Drive {
    bool exists = false;
    std::string root;
    HostFd rootFd;     // not Valid() while the directory could not be opened
    int rootError = 0; // why, then
    bool gone = false; // the directory opened was removed: not ready for the rest of the run
    std::string currentDos;
    std::string currentHost;
    OpenDirectory current; // fd not Valid() for the root
    bool volume = false;   // a FAT volume (volume_drives.h), no directory
};

struct DriveTable {
    bool ready = false;
    int startError = 0; // the start directory has no path: no drive exists, OpenDriveRoots ends the run
    uint8_t current = msdos::kDriveC;
    Drive drives[DriveCount];
};

DriveTable& Table() {
    static DriveTable table;
    return table;
}

// The directory the program started in, by its path; 0 or the host's error when it has none that
// can be named: removed, beyond the host's longest path, or outside the process's root.
int StartDirectory(std::string& start) {
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof cwd) == nullptr)
        return errno == ERANGE ? ENAMETOOLONG : errno;
    if (cwd[0] != '/')
        return ENOENT;
    start = cwd;
    return 0;
}

// The variable's directory as an absolute path, without resolving links: OpenRoot does that.
std::string Absolute(const char* directory, const std::string& start) {
    std::string path = directory[0] == '/' ? std::string(directory) : start + "/" + directory;
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// The drive's directory opened by its path, the one host path the layer opens; the user's own links
// on the way to it are followed, as the variable names it. Its real path then names it.
void OpenRoot(Drive& drive) {
    drive.rootFd = OpenAt(AT_FDCWD, drive.root.c_str(), O_PATH | O_DIRECTORY);
    drive.rootError = drive.rootFd.Valid() ? 0 : errno;
    char resolved[PATH_MAX];
    if (drive.rootFd.Valid() && realpath(drive.root.c_str(), resolved) != nullptr)
        drive.root = resolved;
}

void Map(uint8_t letter, Drive& drive, const char* directory, const std::string& start) {
    drive = Drive{};
    ForgetVolumeDrive(letter);
    if (directory == nullptr || directory[0] == 0)
        return;
    drive.exists = true;
    drive.root = Absolute(directory, start);
    // A disk image or a block device is a volume drive: its volume is opened now, no directory.
    drive.volume = MapVolumeDrive(letter, drive.root.c_str());
    if (!drive.volume)
        OpenRoot(drive);
}

// The DOS form of the start directory below a drive's root, if every step has one within
// kCurrentDirectoryLength characters; the directory itself opened.
bool DosFormBelow(const Drive& drive, const std::string& below, std::string& dosForm, HostFd& opened) {
    dosForm.clear();
    if (!drive.rootFd.Valid())
        return below.empty();
    HostFd directory = drive.rootFd.Duplicate();
    size_t at = 0;
    while (at < below.size()) {
        size_t slash = below.find('/', at);
        if (slash == std::string::npos)
            slash = below.size();
        std::string hostName = below.substr(at, slash - at);
        msdos::Result<msdos::DosName> name = DosNameOfHostEntry(directory.Get(), hostName);
        if (!name.Ok())
            return false;
        char text[13];
        msdos::DosNameText(name.Value(), text);
        if (!dosForm.empty())
            dosForm += '\\';
        dosForm += text;
        // The start directory is a real path: no link on the way.
        directory = OpenAt(directory.Get(), hostName.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW);
        if (!directory.Valid())
            return false;
        at = slash + 1;
    }
    opened = std::move(directory);
    return dosForm.size() <= msdos::kCurrentDirectoryLength;
}

// For the trace: the place of a name without a drive and directory of its own, " in C:\TEST".
void PutPlaceOfName(dostrace::TraceLine& into, const char* name) {
    const bool hasDrive = name[0] != 0 && name[1] == ':';
    const char* rest = hasDrive ? name + 2 : name;
    if (rest[0] == '\\')
        return;
    const uint8_t drive = hasDrive ? msdos::DriveOfLetter(static_cast<uint8_t>(name[0])) : CurrentDriveNumber();
    into.Text(" in ").Character(msdos::LetterOfDrive(drive)).Text(":\\");
    if (drive < DriveCount)
        into.Dos(CurrentDirectoryDos(drive));
}

void SetUp(DriveTable& table) {
    table = DriveTable{};
    table.ready = true;
    trace::HandPlaces(PutPlaceOfName, CurrentDriveNumber);
    // Without it neither C: nor a relative drive directory, nor the current drive, can be told;
    // no stand-in directory is taken for it.
    std::string start;
    table.startError = StartDirectory(start);
    if (table.startError != 0)
        return;
    bool any = false;
    for (uint8_t letter = 0; letter < DriveCount; ++letter) {
        std::string variable = "DOS_DRIVE_";
        variable += msdos::LetterOfDrive(letter);
        const char* value = getenv(variable.c_str());
        Map(letter, table.drives[letter], value, start);
        any = any || table.drives[letter].exists;
    }
    if (!any)
        Map(msdos::kDriveC, table.drives[msdos::kDriveC], start.c_str(), start);

    // The current drive: the one whose directory holds the start directory, the deepest.
    int best = -1;
    for (uint8_t letter = 0; letter < DriveCount; ++letter) {
        const Drive& drive = table.drives[letter];
        if (!drive.exists)
            continue;
        bool holds =
            start == drive.root || drive.root == "/" ||
            (start.compare(0, drive.root.size(), drive.root) == 0 && start[drive.root.size()] == '/');
        if (holds && (best < 0 || drive.root.size() > table.drives[best].root.size()))
            best = letter;
    }
    if (best >= 0) {
        Drive& drive = table.drives[best];
        table.current = static_cast<uint8_t>(best);
        size_t skip = drive.root == "/" ? 1 : drive.root.size() + 1;
        std::string below = start.size() > drive.root.size() ? start.substr(skip) : "";
        std::string dosForm;
        HostFd opened;
        if (DosFormBelow(drive, below, dosForm, opened)) {
            drive.currentDos = dosForm;
            drive.currentHost = below;
            if (!below.empty())
                drive.current = OpenDirectory{std::move(opened), below};
        }
        return;
    }
    table.current = msdos::kDriveC;
    if (!table.drives[msdos::kDriveC].exists)
        for (uint8_t letter = 0; letter < DriveCount; ++letter)
            if (table.drives[letter].exists) {
                table.current = letter;
                break;
            }
}

DriveTable& Ready() {
    DriveTable& table = Table();
    if (!table.ready)
        SetUp(table);
    return table;
}

const std::string kEmpty;

} // namespace

void OpenDriveRoots() {
    DriveTable& table = Ready();
    if (table.startError != 0)
        EndOnSetUpFailure("the start directory", table.startError);
    for (uint8_t letter = 0; letter < DriveCount; ++letter) {
        const Drive& drive = table.drives[letter];
        if (!drive.exists || drive.volume || drive.rootFd.Valid() || IsMissingDirectory(drive.rootError))
            continue;
        std::string what = "drive ";
        what += msdos::LetterOfDrive(letter);
        what += ": " + drive.root;
        EndOnSetUpFailure(what.c_str(), drive.rootError);
    }
    EndOnVolumeFailures();
}

void ResetDrives() {
    SetUp(Table());
}

void MapDrive(uint8_t drive, const char* hostDirectory) {
    DriveTable& table = Ready();
    if (drive >= DriveCount)
        return;
    std::string start;
    if (hostDirectory != nullptr && hostDirectory[0] != '/' && StartDirectory(start) != 0)
        hostDirectory = nullptr; // relative to a directory without a path: no drive
    Map(drive, table.drives[drive], hostDirectory, start);
}

bool DriveExists(uint8_t drive) {
    return drive < DriveCount && Ready().drives[drive].exists;
}

msdos::Result<int> DriveRootDirectory(uint8_t drive) {
    if (!DriveExists(drive))
        return msdos::Failure{msdos::kInvalidDrive};
    Drive& entry = Ready().drives[drive];
    if (entry.volume)
        return msdos::Failure{msdos::kDriveNotReady}; // a volume that could not be opened: no directory
    // A directory removed since it was opened (no link to it left) is gone for good. Its path is
    // never opened again: whatever stands there now, a link to elsewhere too, is not the drive.
    struct stat status;
    if (entry.rootFd.Valid() && (host::sys::Fstat(entry.rootFd.Get(), &status) != 0 || status.st_nlink == 0)) {
        entry.rootFd = HostFd();
        entry.gone = true;
    }
    if (entry.gone)
        return msdos::Failure{msdos::kDriveNotReady};
    if (!entry.rootFd.Valid())
        OpenRoot(entry); // missing so far: opened as at the start once it appears
    if (!entry.rootFd.Valid())
        return msdos::Failure{IsMissingDirectory(entry.rootError)
                        ? msdos::kDriveNotReady
                        : DosErrorFromHost(entry.rootError, Missing::Path)};
    return entry.rootFd.Get();
}

msdos::Result<const char*> DriveRoot(uint8_t drive) {
    msdos::Result<int> directory = DriveRootDirectory(drive);
    if (!directory.Ok())
        return directory.PassOn();
    return Ready().drives[drive].root.c_str();
}

const char* DriveRootPath(uint8_t drive) {
    return DriveExists(drive) ? Ready().drives[drive].root.c_str() : kEmpty.c_str();
}

uint8_t CurrentDriveNumber() {
    return Ready().current;
}

void SetCurrentDriveNumber(uint8_t drive) {
    if (DriveExists(drive))
        Ready().current = drive;
}

const char* CurrentDirectoryDos(uint8_t drive) {
    return DriveExists(drive) ? Ready().drives[drive].currentDos.c_str() : kEmpty.c_str();
}

const char* CurrentDirectoryHost(uint8_t drive) {
    return DriveExists(drive) ? Ready().drives[drive].currentHost.c_str() : kEmpty.c_str();
}

void SetCurrentDirectory(uint8_t drive, const char* dosForm, const char* hostBelowRoot,
                         OpenDirectory directory) {
    if (!DriveExists(drive))
        return;
    // Both made first: memory that runs out leaves the drive's current directory as it was.
    const bool atRoot = hostBelowRoot[0] == 0;
    std::string dos = dosForm, host = hostBelowRoot;
    Drive& entry = Ready().drives[drive];
    entry.currentDos.swap(dos);
    entry.currentHost.swap(host);
    entry.current = atRoot ? OpenDirectory{} : std::move(directory);
}

msdos::Result<const OpenDirectory*> CurrentDirectoryOpen(uint8_t drive) {
    if (!DriveExists(drive))
        return msdos::Failure{msdos::kInvalidDrive};
    const Drive& entry = Ready().drives[drive];
    if (!entry.current.fd.Valid())
        return static_cast<const OpenDirectory*>(nullptr);
    struct stat status;
    if (host::sys::Fstat(entry.current.fd.Get(), &status) != 0)
        return msdos::Failure{DosErrorFromHost(errno, Missing::Path)};
    if (status.st_nlink == 0) // removed: nothing can be found or made in it
        return msdos::Failure{msdos::kPathNotFound};
    return &entry.current;
}

} // namespace host
