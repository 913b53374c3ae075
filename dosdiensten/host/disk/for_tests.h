#pragma once

// Entry points of the disk layer for the tests only: set-ups and choices that no program makes. No
// file of the layer includes this header but the ones that define them, beside what they reach into.

#include <stdint.h>

#include <string>

#include "dosdiensten/disk_rules/dos_names.h"
#include "dosdiensten/msdos.h"

namespace host {

// Forgets every mapping, current drive and current directory and sets them up again from the
// environment and the working directory (for tests that change either).
void ResetDrives();
// Maps a drive to a host directory (nullptr: the drive no longer exists); its current directory is
// then its root; a relative directory is taken from the working directory, and maps nothing when that
// has no path. The current drive stays as it is.
void MapDrive(uint8_t drive, const char* hostDirectory);

// The handle table back to its state at the start of a process: the tests run many programs' worth
// of handles in one process.
void ResetHandles();

// Whether the attribute calls take the way of kernels without getxattrat (the /proc paths), also
// where the kernel has it.
void UseProcPathsForAttributes(bool use);

// How FindHostEntry looks up a name without "~": by trying each of its spellings, or by one reading
// of the directory. Both give what naming every entry gives; Cheapest takes the one that costs less
// here, as FindHostEntry does.
enum class LookupBy : uint8_t { Cheapest, Spellings, Reading };
msdos::Result<std::string> FindHostEntry(int directoryFd, const msdos::DosName& name, LookupBy by);

} // namespace host
