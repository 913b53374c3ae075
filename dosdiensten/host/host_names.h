#pragma once

// The DOS names of a host directory's entries: host names are UTF-8; each shows as its own name in
// capitals where that is an 8.3 name in code page 437, else as a short alias.

#include <string>
#include <vector>

#include "dosdiensten/host/dos_names.h"
#include "dosdiensten/msdos.h"

namespace host {

// directory + "/" + name, with no doubled "/" (the host's root is "/"); an empty name gives the directory.
std::string JoinHostPath(const std::string& directory, const std::string& name);

// Code page 437 bytes of a UTF-8 host name; false when some character has no code ("_" stands for it).
bool HostNameToCp437(const std::string& hostName, std::string& cp437);
// The UTF-8 host name of code page 437 bytes.
std::string Cp437ToHostName(const uint8_t* text, size_t length);

struct NamedEntry {
    std::string hostName;
    DosName dosName;
};

// Gives every entry its DOS name. Names standing for themselves go first; aliases take their tail
// numbers in the byte order of the host names, skipping any name already taken, so that they do not
// depend on the order in which the directory lists its entries.
void AssignDosNames(std::vector<NamedEntry>& entries);

// The entries of an open directory (O_PATH will do) in its own order, without "." and "..", named as
// above.
msdos::Result<std::vector<NamedEntry>> ReadDirectoryNames(int directoryFd);

// The host name of the entry in the open directory whose DOS name this is; empty when there is none.
msdos::Result<std::string> FindHostEntry(int directoryFd, const DosName& name);

// The DOS name under which an existing host entry of the open directory shows; kPathNotFound when it
// is not there.
msdos::Result<DosName> DosNameOfHostEntry(int directoryFd, const std::string& hostName);

} // namespace host
