#pragma once

// The DOS names of a host directory's entries: host names are UTF-8; each shows as its own name in
// capitals where that is an 8.3 name in code page 437, else as a short alias.

#include <stddef.h>
#include <stdint.h>

#include <string>

#include "dosdiensten/disk_rules/dos_names.h"
#include "dosdiensten/host/codepage/cp437_text.h"
#include "dosdiensten/host/disk/name_listing.h"
#include "dosdiensten/msdos.h"

namespace host {

// directory + "/" + name, with no doubled "/" (the host's root is "/"); an empty name gives the directory.
std::string JoinHostPath(const std::string& directory, const std::string& name);


// Gives every entry its DOS name. Names standing for themselves go first; aliases take their tail
// numbers in the byte order of the host names, skipping any name already taken, so that they do not
// depend on the order in which the directory lists its entries.
void AssignDosNames(NameListing& listing);

// The entries of an open directory in its own order, without "." and "..", named as above.
msdos::Result<NameListing> ReadDirectoryNames(int directoryFd);

// The DOS name of a host name that stands for itself: in capitals, an 8.3 name in code page 437.
// False for one that needs an alias whatever else the directory holds.
bool StandsForItself(const char* hostName, size_t length, msdos::DosName& name);

// The host name of the entry in an open directory whose DOS name this is; empty when there is none.
// An alias, or a name that some entry's alias may hold, takes the whole directory's names. A name
// without "~", which only a host name standing for itself can have, is looked up the cheaper way
// here: by trying each of its spellings, or by one reading of the directory, neither sorted nor
// aliased (for_tests.h can choose one).
msdos::Result<std::string> FindHostEntry(int directoryFd, const msdos::DosName& name);

// The DOS name under which an existing host entry of an open directory shows; kPathNotFound when it
// is not there.
msdos::Result<msdos::DosName> DosNameOfHostEntry(int directoryFd, const std::string& hostName);

} // namespace host
