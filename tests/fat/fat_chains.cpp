// FAT copies read as tables, their chains and the directories' first clusters checked.
#include "fat_chains.h"

#include <algorithm>

namespace fattest {

namespace {

// Reads one FAT copy of a raw image into a table indexed by cluster number and checks its chains.
// ChainFaults first goes through the links one by one and counts the predecessors of each cluster,
// then marks what the chain heads reach, and last walks the directory tree, which relies on those
// counts and on the loops being ruled out. A bad link or loop is returned at once, while the
// directory walk goes on and Tables keeps its first fault. FatTable also serves the comparison of
// two copies.
uint32_t EndOfChainFloor(fat::FatType type) {
    return type == fat::FatType::Fat12 ? 0xFF8 : type == fat::FatType::Fat16 ? 0xFFF8 : 0x0FFFFFF8;
}

// Holds references to the bytes and the layout, so it must not outlive them. ChainFaults sizes
// predecessors and owned to the table before the directory walk indexes them.
struct Tables {
    const std::vector<uint8_t>& bytes;
    const fat::Layout& layout;
    std::vector<uint32_t> table;
    std::vector<uint32_t> predecessors;
    std::vector<bool> owned; // the first cluster of a directory entry
    std::string fault;

    // Entries 0 and 1 stand for no cluster, so a volume of 100 clusters has 2 to 101. Check this
    // before indexing any of the vectors with a value read from the image.
    bool Valid(uint32_t cluster) const { return cluster >= 2 && cluster < layout.clusterCount + 2; }
    bool IsEnd(uint32_t value) const { return value >= EndOfChainFloor(layout.type); }
    size_t SectorOffset(uint32_t cluster) const {
        return static_cast<size_t>(layout.dataStart + (cluster - 2) * layout.sectorsPerCluster) * fat::kSectorBytes;
    }

    void Fault(const std::string& text) {
        if (fault.empty())
            fault = text;
    }

    // The entries of the slots from offset on, for count slots; false at the end mark.
    bool Entries(size_t offset, uint32_t count, const std::string& where, int depth) {
        for (uint32_t i = 0; i < count; ++i) {
            const uint8_t* entry = &bytes[offset + i * 32];
            if (entry[0] == 0x00)
                return false;
            // Skips erased entries, long name pieces, volume labels and the dot entries. "." and
            // ".." name clusters that other entries own, and would otherwise be reported as
            // shared.
            if (entry[0] == 0xE5 || (entry[11] & 0x3F) == 0x0F || (entry[11] & 0x08) != 0 || entry[0] == '.')
                continue;
            std::string name = where + "/" + std::string(reinterpret_cast<const char*>(entry), 11);
            // The number is little-endian, with its low half at 26. The high half at 20 counts
            // only on FAT32.
            uint32_t first = entry[26] | entry[27] << 8;
            if (layout.type == fat::FatType::Fat32)
                first |= static_cast<uint32_t>(entry[20] | entry[21] << 8) << 16;
            if (first == 0)
                continue;
            if (!Valid(first)) {
                Fault(name + " starts at cluster " + std::to_string(first) + ", beyond the volume");
                continue;
            }
            if (table[first] == 0)
                Fault(name + " starts at free cluster " + std::to_string(first));
            // A directory entry must name a chain's head, so a counted link into its first cluster
            // means that it starts partway along a chain.
            if (predecessors[first] != 0)
                Fault(name + " starts at cluster " + std::to_string(first) + ", inside another chain");
            if (owned[first])
                Fault(name + " starts at cluster " + std::to_string(first) + ", another entry's");
            owned[first] = true;
            // The depth limit ends the recursion when directories hold each other, which the FAT's
            // links alone do not show.
            if ((entry[11] & 0x10) != 0 && depth < 16 && table[first] != 0)
                Directory(first, name, depth + 1);
        }
        return true;
    }

    void Directory(uint32_t first, const std::string& where, int depth) {
        uint32_t cluster = first;
        // The step count bounds the walk even on a chain that never ends.
        for (uint32_t steps = 0; Valid(cluster) && steps <= layout.clusterCount; ++steps) {
            if (!Entries(SectorOffset(cluster), layout.sectorsPerCluster * 16, where, depth))
                return;
            uint32_t next = table[cluster];
            if (IsEnd(next) || !Valid(next))
                return;
            cluster = next;
        }
    }
};

} // namespace

std::vector<uint32_t> FatTable(const std::vector<uint8_t>& bytes, const fat::Layout& layout, uint32_t copy) {
    size_t base = static_cast<size_t>(layout.fatStart + copy * layout.fatSectors) * fat::kSectorBytes;
    std::vector<uint32_t> table(layout.clusterCount + 2);
    for (uint32_t cluster = 0; cluster < table.size(); ++cluster) {
        switch (layout.type) {
        case fat::FatType::Fat12: {
            // An entry takes one and a half bytes: cluster 4 is the low 12 bits of the pair at
            // byte 6, cluster 5 the high 12 bits of the pair at byte 7.
            size_t at = base + cluster + cluster / 2;
            uint32_t pair = bytes[at] | bytes[at + 1] << 8;
            table[cluster] = (cluster & 1) != 0 ? pair >> 4 : pair & 0xFFF;
            break;
        }
        case fat::FatType::Fat16: {
            size_t at = base + cluster * 2;
            table[cluster] = bytes[at] | bytes[at + 1] << 8;
            break;
        }
        case fat::FatType::Fat32: {
            size_t at = base + cluster * 4;
            // The top four bits are not part of a FAT32 entry; left in, they would upset the
            // comparisons with the end mark.
            table[cluster] = (bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
                              static_cast<uint32_t>(bytes[at + 3]) << 24) & 0x0FFFFFFF;
            break;
        }
        }
    }
    return table;
}

std::string ChainFaults(const std::vector<uint8_t>& bytes, const fat::Layout& layout, uint32_t copy) {
    Tables tables{bytes, layout, FatTable(bytes, layout, copy), {}, {}, {}};
    std::vector<uint32_t>& table = tables.table;
    tables.predecessors.assign(table.size(), 0);
    tables.owned.assign(table.size(), false);
    std::string which = "FAT copy " + std::to_string(copy + 1) + ": ";
    for (uint32_t cluster = 2; cluster < table.size(); ++cluster) {
        uint32_t value = table[cluster];
        if (value == 0 || tables.IsEnd(value))
            continue;
        if (!tables.Valid(value)) {
            // The mark is one below the end floor, so 0xFFF7 on FAT16.
            if (value != EndOfChainFloor(layout.type) - 1) // a bad cluster's mark, not a link
                return which + "cluster " + std::to_string(cluster) + " links to " + std::to_string(value) +
                       ", no cluster of the volume";
            continue;
        }
        if (table[value] == 0)
            return which + "cluster " + std::to_string(cluster) + " links to free cluster " + std::to_string(value);
        // This also catches a loop entered from outside: in 2, 3, 4 and back to 3, cluster 3 has
        // two predecessors. Only closed rings are left for the pass below.
        if (++tables.predecessors[value] > 1)
            return which + "two chains reach cluster " + std::to_string(value);
    }
    // A cluster in use that no chain's head reaches lies on a loop.
    std::vector<bool> reached(table.size(), false);
    for (uint32_t head = 2; head < table.size(); ++head) {
        if (table[head] == 0 || tables.predecessors[head] != 0)
            continue;
        for (uint32_t cluster = head; tables.Valid(cluster) && !reached[cluster]; cluster = table[cluster])
            reached[cluster] = true;
    }
    // With 5 linking to 6 and 6 to 5, each has one predecessor, so neither is a head and neither
    // was marked.
    for (uint32_t cluster = 2; cluster < table.size(); ++cluster)
        if (table[cluster] != 0 && table[cluster] != EndOfChainFloor(layout.type) - 1 && !reached[cluster])
            return which + "cluster " + std::to_string(cluster) + " lies on a loop";
    if (layout.type == fat::FatType::Fat32) {
        // No entry names the FAT32 root, so it is marked here; an entry that starts at it is then
        // a fault.
        tables.owned[layout.rootCluster] = true;
        tables.Directory(layout.rootCluster, "", 0);
    } else {
        tables.Entries(static_cast<size_t>(layout.rootStart) * fat::kSectorBytes, layout.rootEntries, "", 0);
    }
    return tables.fault.empty() ? "" : which + tables.fault;
}

std::vector<uint32_t> DifferingEntries(const std::vector<uint8_t>& bytes, const fat::Layout& layout, uint32_t copy) {
    std::vector<uint32_t> first = FatTable(bytes, layout, 0);
    std::vector<uint32_t> other = FatTable(bytes, layout, copy);
    std::vector<uint32_t> differing;
    for (uint32_t cluster = 0; cluster < first.size(); ++cluster)
        if (first[cluster] != other[cluster])
            differing.push_back(cluster);
    return differing;
}

std::vector<uint8_t> WithCopyFirst(const std::vector<uint8_t>& bytes, const fat::Layout& layout, uint32_t copy) {
    std::vector<uint8_t> promoted = bytes;
    size_t length = static_cast<size_t>(layout.fatSectors) * fat::kSectorBytes;
    auto from = bytes.begin() + static_cast<ptrdiff_t>((layout.fatStart + copy * layout.fatSectors) * fat::kSectorBytes);
    std::copy_n(from, length, promoted.begin() + static_cast<ptrdiff_t>(layout.fatStart * fat::kSectorBytes));
    return promoted;
}

} // namespace fattest
