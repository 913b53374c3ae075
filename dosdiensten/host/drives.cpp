// The drive table: letters to host directories, the current drive, a current directory per drive.
#include "dosdiensten/host/drives.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "dosdiensten/host/host_names.h"

namespace host {

namespace {

// currentDos and currentHost name one directory in two forms, and both are empty at the root. They
// must change together, or DOS would be told another directory than the one the host path leads
// to.
struct Drive {
    bool exists = false;
    std::string root;
    std::string currentDos;
    std::string currentHost;
};

struct DriveTable {
    bool ready = false;
    uint8_t current = 2;
    Drive drives[DriveCount];
};

// Built at the first call, so the constructor of another static object can use the drives too.
DriveTable& Table() {
    static DriveTable table;
    return table;
}

// realpath fails for a directory that does not exist. The path is then made absolute as text, so
// "data/" with the start "/home" becomes "/home/data"; the drive stays mapped and DriveRoot
// reports it as not ready. The loop leaves a lone "/" alone.
std::string Absolute(const char* directory, const std::string& start) {
    char resolved[PATH_MAX];
    if (realpath(directory, resolved) != nullptr)
        return resolved;
    std::string path = directory[0] == '/' ? std::string(directory) : start + "/" + directory;
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// Starting from an empty Drive also puts the current directory back to the root. A null or empty
// directory leaves the letter without a drive.
void Map(Drive& drive, const char* directory, const std::string& start) {
    drive = Drive{};
    if (directory == nullptr || directory[0] == 0)
        return;
    drive.exists = true;
    drive.root = Absolute(directory, start);
}

// The DOS form of the start directory below a drive's root, if every step has one within 63 characters.
bool DosFormBelow(const std::string& root, const std::string& below, std::string& dosForm) {
    dosForm.clear();
    std::string directory = root;
    size_t at = 0;
    // Each round takes one host name, from at to the next slash, and turns it into its DOS name.
    // An empty path runs no round and gives the empty form, the root.
    while (at < below.size()) {
        size_t slash = below.find('/', at);
        if (slash == std::string::npos)
            slash = below.size();
        std::string hostName = below.substr(at, slash - at);
        // The directory reached so far is opened at each step, because the alias of a name depends
        // on the other names beside it.
        int directoryFd = open(directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (directoryFd < 0)
            return false;
        msdos::Result<DosName> name = DosNameOfHostEntry(directoryFd, hostName);
        close(directoryFd);
        if (!name.Ok())
            return false;
        // Eight characters, a dot, three more and the closing zero.
        char text[13];
        DosNameText(name.value, text);
        if (!dosForm.empty())
            dosForm += '\\';
        dosForm += text;
        directory = JoinHostPath(directory, hostName);
        at = slash + 1;
    }
    return dosForm.size() <= 63;
}

void SetUp(DriveTable& table) {
    table = DriveTable{};
    table.ready = true;
    char cwd[PATH_MAX];
    std::string start = getcwd(cwd, sizeof cwd) != nullptr ? cwd : "/";
    bool any = false;
    for (uint8_t letter = 0; letter < DriveCount; ++letter) {
        std::string variable = "DOS_DRIVE_";
        variable += static_cast<char>('A' + letter);
        const char* value = getenv(variable.c_str());
        Map(table.drives[letter], value, start);
        any = any || table.drives[letter].exists;
    }
    // One mapped letter is enough to leave C: unmapped unless it has a variable of its own.
    if (!any)
        Map(table.drives[2], start.c_str(), start);

    // The current drive: the one whose directory holds the start directory, the deepest.
    int best = -1;
    for (uint8_t letter = 0; letter < DriveCount; ++letter) {
        const Drive& drive = table.drives[letter];
        if (!drive.exists)
            continue;
        // The slash test keeps whole names apart: the root "/data/dos" holds "/data/dos/x" but not
        // "/data/dosbox". The root "/" needs its own case, as it already ends in the slash.
        bool holds =
            start == drive.root || drive.root == "/" ||
            (start.compare(0, drive.root.size(), drive.root) == 0 && start[drive.root.size()] == '/');
        // Strictly longer, so of two letters with the same root the earlier one becomes current.
        if (holds && (best < 0 || drive.root.size() > table.drives[best].root.size()))
            best = letter;
    }
    if (best >= 0) {
        Drive& drive = table.drives[best];
        table.current = static_cast<uint8_t>(best);
        // With the root "/data/dos" and the start "/data/dos/Test/sub", 10 characters are skipped
        // and "Test/sub" is left. Where the start is the root itself, nothing is left.
        size_t skip = drive.root == "/" ? 1 : drive.root.size() + 1;
        std::string below = start.size() > drive.root.size() ? start.substr(skip) : "";
        std::string dosForm;
        // Without a DOS form that fits, the drive is still made current, but at its root.
        if (DosFormBelow(drive.root, below, dosForm)) {
            drive.currentDos = dosForm;
            drive.currentHost = below;
        }
        return;
    }
    // No drive holds the start directory: C: is taken if it exists, else the first letter that
    // does.
    table.current = 2;
    if (!table.drives[2].exists)
        for (uint8_t letter = 0; letter < DriveCount; ++letter)
            if (table.drives[letter].exists) {
                table.current = letter;
                break;
            }
}

// The functions below reach the table through here, which makes the set-up happen at first use;
// only ResetDrives runs it directly.
DriveTable& Ready() {
    DriveTable& table = Table();
    if (!table.ready)
        SetUp(table);
    return table;
}

// Lets the functions for the current directory return a valid empty string for a drive that does
// not exist.
const std::string kEmpty;

} // namespace

void ResetDrives() {
    SetUp(Table());
}

void MapDrive(uint8_t drive, const char* hostDirectory) {
    // Set up before the change, since a later first use would otherwise overwrite the mapping from
    // the environment.
    DriveTable& table = Ready();
    if (drive >= DriveCount)
        return;
    char cwd[PATH_MAX];
    Map(table.drives[drive], hostDirectory, getcwd(cwd, sizeof cwd) != nullptr ? cwd : "/");
}

bool DriveExists(uint8_t drive) {
    // The range test comes first and guards the array index; the functions below rely on it before
    // they index the table.
    return drive < DriveCount && Ready().drives[drive].exists;
}

// The host directory is looked at on each call, so one that appears or vanishes during the run is
// noticed. The pointer returned belongs to the table and lasts only until the drive is mapped
// again.
msdos::Result<const char*> DriveRoot(uint8_t drive) {
    if (!DriveExists(drive))
        return {nullptr, msdos::kInvalidDrive};
    const Drive& entry = Ready().drives[drive];
    struct stat status;
    if (stat(entry.root.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
        return {nullptr, msdos::kDriveNotReady};
    return {entry.root.c_str(), msdos::kNoError};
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

void SetCurrentDirectory(uint8_t drive, const char* dosForm, const char* hostBelowRoot) {
    if (!DriveExists(drive))
        return;
    Drive& entry = Ready().drives[drive];
    entry.currentDos = dosForm;
    entry.currentHost = hostBelowRoot;
}

// Compares device and inode instead of text, so a path through a symbolic link or in another
// spelling is recognised too. A drive at its root counts with its root directory.
bool IsCurrentDirectoryOfAnyDrive(const char* hostPath) {
    struct stat target;
    if (stat(hostPath, &target) != 0)
        return false;
    DriveTable& table = Ready();
    for (const Drive& drive : table.drives) {
        if (!drive.exists)
            continue;
        std::string current = JoinHostPath(drive.root, drive.currentHost);
        struct stat status;
        if (stat(current.c_str(), &status) == 0 && status.st_dev == target.st_dev &&
            status.st_ino == target.st_ino)
            return true;
    }
    return false;
}

} // namespace host
