#pragma once

// An image's FAT copies read as plain tables, apart from the volume's own code, and checked as a
// set of chains: what fsck.fat does not tell apart among lost clusters (a lost chain that runs into
// a free cluster or into another file) is a fault here.

#include <stdint.h>

#include <string>
#include <vector>

#include "dosdiensten/fat/boot_sector.h"

namespace fattest {

// Every entry of one FAT copy (0 the first), masked to its width.
std::vector<uint32_t> FatTable(const std::vector<uint8_t>& bytes, const fat::Layout& layout, uint32_t copy);

// The first fault of a copy against the directories, empty for none: a chain that runs into a free,
// reserved or bad cluster or beyond the volume, a cluster that two chains reach, a loop, a directory
// entry whose first cluster is free, out of range, inside another chain or another entry's.
std::string ChainFaults(const std::vector<uint8_t>& bytes, const fat::Layout& layout, uint32_t copy);

// The clusters whose entries differ between the first copy and another.
std::vector<uint32_t> DifferingEntries(const std::vector<uint8_t>& bytes, const fat::Layout& layout, uint32_t copy);

// The bytes with that copy written over the first, as a volume that trusted it would be.
std::vector<uint8_t> WithCopyFirst(const std::vector<uint8_t>& bytes, const fat::Layout& layout, uint32_t copy);

} // namespace fattest
