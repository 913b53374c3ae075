#pragma once

// The drives of the host layer: each letter mapped to a host directory by DOS_DRIVE_<letter>, or,
// with none set, C: as the directory the program started in. The layer keeps the current drive and
// one current directory per drive itself; it never changes the process's working directory.
//
// Each drive's directory is opened once and every name on the drive is resolved against that open
// directory (path_walk.h), never by a host path string. Set up lazily, at the first call of any
// function below, from the environment and the working directory of that moment; a program's entry
// calls OpenDriveRoots before its first step. Drive numbers here are 0 = A:.

#include <stdint.h>

#include <string>

#include "dosdiensten/host/disk/host_fd.h"
#include "dosdiensten/msdos.h"

namespace host {

// A directory of a drive, open (O_PATH), and where it lies: the host names below the drive's root
// ("" for the root), with no link among them.
struct OpenDirectory {
    HostFd fd;
    std::string below;
};

constexpr uint8_t DriveCount = msdos::kDriveCount;

// Sets the table up and opens every mapped drive's directory. A directory that is missing (or that
// cannot be reached, or is no directory) stays a drive that is not ready; any other failure (no
// descriptor left, ...) ends the process as a host set-up failure, exit 254, before anything is
// touched. So does a start directory without a path (removed, or deeper than the host's longest
// path): then no drive exists, for a table set up without this call too.
void OpenDriveRoots();

bool DriveExists(uint8_t drive);
// The drive's host directory (absolute, its real path once it has been opened; a trailing "/" only
// for the host's root itself): for showing and for telling whether an absolute link target lies on
// the drive. kInvalidDrive for no such drive, kDriveNotReady when its host directory is missing.
msdos::Result<const char*> DriveRoot(uint8_t drive);
// The same for a drive that exists, without the look whether its directory is still there: for a
// walk that starts from an open current directory of the drive, which needs the root only to show.
const char* DriveRootPath(uint8_t drive);
// The drive's directory, open (O_PATH), owned by the table. A directory that was missing is tried
// again; one removed since it was opened leaves the drive not ready for the rest of the run, also
// when a directory (or a link) is made again under its path.
msdos::Result<int> DriveRootDirectory(uint8_t drive);

uint8_t CurrentDriveNumber();
void SetCurrentDriveNumber(uint8_t drive); // only a drive that exists becomes current

// The current directory of a drive below its root: in DOS form ("TEST\SUB", no outer backslashes,
// empty for the root, at most kCurrentDirectoryLength characters) and as the host names of the entries DOS named on the
// way ("Test/sub"; a link among them stands as its own name). Empty strings for a drive that does
// not exist.
const char* CurrentDirectoryDos(uint8_t drive);
const char* CurrentDirectoryHost(uint8_t drive);
// The current directory becomes the one given, kept open by the table: a relative name on the
// drive is walked from it, not again from the root. The root is kept as no descriptor of its own
// (directory.fd not Valid()), and then stands for the drive's root as DriveRootDirectory opens it.
void SetCurrentDirectory(uint8_t drive, const char* dosForm, const char* hostBelowRoot,
                         OpenDirectory directory);
// The current directory, open, as it was entered: a directory moved on the host since stays the
// current one (47h still names it as DOS entered it, and ".." goes back by those names); one removed
// on the host gives kPathNotFound to every relative name ("..", too) until a change of directory by
// a path from the root. Null
// for the root, which DriveRootDirectory gives.
msdos::Result<const OpenDirectory*> CurrentDirectoryOpen(uint8_t drive);

} // namespace host
