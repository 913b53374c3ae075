#pragma once

// The walk of a DOS path through its drive, component by component, against the drive's open
// directory (drives.h): each step opens the next directory relative to the one before, with
// O_NOFOLLOW, and every operation then acts on an open directory and a name in it, never on a host
// path string that was checked first and opened later. ResolvePath, the change of directory and the
// search share it. (openat2's RESOLVE_BENEATH is not used: each step needs its directory's names for
// the DOS name anyway, and it refuses the absolute links inside a drive that are followed here.)
//
// Symbolic links. A link whose target lies inside the same drive is followed: the layer reads it and
// walks the target itself, from the link's own directory, or, for an absolute target, from the
// drive's root when the target begins with the real path of the drive's directory (component by
// component), with at most 40 links for one name. A link whose target leaves the drive at any step
// (also one that comes back into it, as "../drive/x"), that dangles or that loops is blocked and
// followed by no operation. DOS sees a blocked link as an entry it may not use: a name that names
// it, as the last component or as a directory on the way, gives 5 (access denied) to open, create,
// make, remove, change directory, get and set attributes, a search in it and a rename onto it;
// erasing it removes the link itself and renaming it renames the link itself, never what it points
// to. A link inside the drive stands for its target, except that erasing or renaming it acts on the
// link, and removing it as a directory gives 3, as for a file. A hard link is the file itself to the
// host: it cannot be told from the file's other names and is an ordinary entry.

#include <stddef.h>
#include <stdint.h>
#include <sys/stat.h>

#include <string>

#include "dosdiensten/disk_rules/dos_names.h"
#include "dosdiensten/host/disk/drives.h"
#include "dosdiensten/host/disk/host_fd.h"
#include "dosdiensten/msdos.h"

namespace host {

enum class EntryKind : uint8_t {
    Missing,   // no entry of that name
    File,      // any entry but a directory (a device or a pipe too)
    Directory, // a directory
    Blocked,   // a link that leads outside the drive, dangles or loops: never followed
};

// What a name in a directory stands for, a link inside the drive followed to the entry it leads to.
struct EntryLook {
    EntryKind kind = EntryKind::Missing;
    OpenDirectory directory; // File, Directory: the directory holding the entry reached
    std::string name;        // its name there, never a link; empty for the drive's root itself
    struct stat status {};   // File, Directory: the entry reached's
    bool throughLink = false;
};

// The entry of a host name in a directory of the drive. An error only where the host fails (no
// descriptor left, a directory that may not be searched, ...).
msdos::Result<EntryLook> LookUpEntry(uint8_t drive, const OpenDirectory& directory, const std::string& name);
// The directory that an entry of kind Directory is, opened.
msdos::Result<OpenDirectory> EnterEntry(const EntryLook& entry);
// The directory that DOS reaches by these host names below the drive's root (as CurrentDirectoryHost
// gives them), each stepped into as EnterComponent does.
msdos::Result<OpenDirectory> OpenBelowRoot(uint8_t drive, const std::string& hostBelowRoot);
// The directory of these real host names below the drive's root (as OpenDirectory's below holds
// them), each opened from the one before without following a link: kPathNotFound and the like when
// one of them is no longer a directory there.
msdos::Result<OpenDirectory> OpenRealBelowRoot(uint8_t drive, const std::string& below);

struct PathWalk {
    uint8_t drive = 0;             // 0 = A:
    std::string hostRoot;          // the drive's host directory
    std::string hostBelowRoot;     // the directory reached: the host names DOS named on the way ("" = root)
    std::string dosBelowRoot;      // the same in DOS form ("TEST\SUB")
    OpenDirectory directory;       // the directory reached, open
    const uint8_t* last = nullptr; // the last component, not walked: may be empty, ".", ".." or a name
    size_t lastLength = 0;

    // hostRoot and directory.below joined: for showing in the trace. No operation of a name uses it.
    std::string HostDirectory() const;
};

// The drive, then every component but the last: kInvalidDrive for no such drive, kDriveNotReady for
// a drive that is not ready, kPathNotFound for a directory on the way that is missing, no directory
// or no valid name, kAccessDenied for a blocked link on the way.
msdos::Result<PathWalk> WalkToLast(const char* dosPath);

struct WalkEntry {
    msdos::DosName name;         // the text as a DOS name
    std::string hostName; // the real host name of its entry; empty when there is none
};
// The entry of a DOS name in the directory the walk has reached: kPathNotFound when the text is no
// valid name.
msdos::Result<WalkEntry> FindInWalk(const PathWalk& walk, const uint8_t* text, size_t length);
// Steps into ".", ".." (never above the root) or the directory of that DOS name (kPathNotFound when
// there is none, kAccessDenied when the name is a blocked link).
msdos::Status EnterComponent(PathWalk& walk, const uint8_t* text, size_t length);
// The directory that ".." leads to from the walk's (the root's own parent is the root), by the names
// DOS came by; the walk stays where it is.
msdos::Result<OpenDirectory> OpenParent(const PathWalk& walk);

// Whether a directory (by its device and inode) is the current directory of some drive (removing it
// is error 16).
bool IsCurrentDirectoryOfAnyDrive(const struct stat& directory);

} // namespace host
