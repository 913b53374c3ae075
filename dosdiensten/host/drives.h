#pragma once

// The drives of the host layer: each letter mapped to a host directory by DOS_DRIVE_<letter>, or,
// with none set, C: as the directory the program started in. The layer keeps the current drive and
// one current directory per drive itself; it never changes the process's working directory.
//
// Set up lazily, at the first call of any function below, from the environment and the working
// directory of that moment. Drive numbers here are 0 = A:.

#include <stdint.h>

#include "dosdiensten/msdos.h"

namespace host {

constexpr uint8_t DriveCount = 26;

// Forgets every mapping, current drive and current directory and sets them up again from the
// environment and the working directory (for tests that change either).
void ResetDrives();
// Maps a drive to a host directory (nullptr: the drive no longer exists); its current directory is
// then its root. The current drive stays as it is. For tests.
void MapDrive(uint8_t drive, const char* hostDirectory);

bool DriveExists(uint8_t drive);
// The drive's host directory (absolute; a trailing "/" only for the host's root itself); kInvalidDrive
// for no such drive, kDriveNotReady when its host directory is missing.
msdos::Result<const char*> DriveRoot(uint8_t drive);

uint8_t CurrentDriveNumber();
void SetCurrentDriveNumber(uint8_t drive); // only a drive that exists becomes current

// The current directory of a drive below its root: in DOS form ("TEST\SUB", no outer backslashes,
// empty for the root, at most 63 characters) and as the host path below the host root ("Test/sub").
// Empty strings for a drive that does not exist.
const char* CurrentDirectoryDos(uint8_t drive);
const char* CurrentDirectoryHost(uint8_t drive);
void SetCurrentDirectory(uint8_t drive, const char* dosForm, const char* hostBelowRoot);

// Whether a host directory is the current directory of some drive (removing it is error 16).
bool IsCurrentDirectoryOfAnyDrive(const char* hostPath);

} // namespace host
