// The compact store of a directory's names.
#include "dosdiensten/host/disk/name_listing.h"

#include <string.h>

namespace host {

void NameListing::Add(const char* hostName, size_t length) {
    Entry entry;
    memset(entry.dosName.fields, ' ', sizeof entry.dosName.fields);
    // Taken before the name is appended: after "ab" and its zero, the next name starts at 3.
    entry.hostNameAt = static_cast<uint32_t>(hostNames_.size());
    entries_.push_back(entry);
    hostNames_.insert(hostNames_.end(), hostName, hostName + length);
    hostNames_.push_back(0);
}

size_t NameListing::Find(const msdos::DosName& name) const {
    // Searched in the order of adding, so the first of several equal DOS names is found.
    for (size_t index = 0; index < entries_.size(); ++index)
        if (entries_[index].dosName == name)
            return index;
    return entries_.size();
}

} // namespace host
