#pragma once

// A directory's names in one compact store: per entry its DOS name's 11 bytes and the offset of its
// host name in one buffer that holds every host name, each ending in a zero: 16 bytes and the name
// an entry, where a string and a name took 48 and, for a long name, a heap block of its own.

#include <stddef.h>
#include <stdint.h>

#include <vector>

#include "dosdiensten/disk_rules/dos_names.h"

namespace host {

class NameListing {
  public:
    size_t Count() const { return entries_.size(); }
    const char* HostName(size_t index) const { return hostNames_.data() + entries_[index].hostNameAt; }
    const msdos::DosName& Name(size_t index) const { return entries_[index].dosName; }
    void SetName(size_t index, const msdos::DosName& name) { entries_[index].dosName = name; }

    // A host name at the end, its DOS name blank until one is set.
    void Add(const char* hostName, size_t length);
    // The index of the entry of that DOS name, or Count() when none has it.
    size_t Find(const msdos::DosName& name) const;

  private:
    struct Entry {
        msdos::DosName dosName;
        uint32_t hostNameAt;
    };
    static_assert(sizeof(Entry) == 16);

    std::vector<Entry> entries_;
    std::vector<char> hostNames_;
};

} // namespace host
