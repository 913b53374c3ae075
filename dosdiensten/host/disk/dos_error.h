#pragma once

// The one place where a host error becomes an MS-DOS error number, and where the layer tells what
// kind of host error it has met.

#include <stdint.h>

namespace host {

// What the failing call named, which decides the number of a missing entry and of a link met where
// the layer follows none.
enum class Missing : uint8_t {
    File, // the entry itself: missing is "file not found", 2; a link there (ELOOP) is "access denied", 5
    Path, // a directory on the way: missing or a link (ELOOP) is "path not found", 3
};

// Every function that calls it is 39h or above: a critical error is its own number (150 and up).
// Below 39h a critical error is FFFFh (msdos::HasErrorNumbers); the one host function there that
// meets host errors, 36h, gives its invalid figures instead.
uint16_t DosErrorFromHost(int hostErrno, Missing missing);

// The host errors of a name that is not there to be followed: gone, no directory, or a link where
// none is followed (for a link's target, a blocked entry rather than an error).
bool IsNoEntryToFollow(int hostErrno);

// The host errors of opening a drive's directory that make it a drive that is not ready: the
// directory is not there, or not there for this process. Any other is the host's (no descriptor, no
// memory).
bool IsMissingDirectory(int hostErrno);

} // namespace host
