#pragma once

// A directory entry of 32 bytes as it lies on the volume, and the long-name entries beside it.

#include <stddef.h>
#include <stdint.h>

namespace fat {

struct [[gnu::packed]] DirectoryEntry {
    uint8_t name[11]; // base and extension, blank-padded; name[0] has the marks below
    uint8_t attributes;
    uint8_t caseFlags;
    uint8_t createTenths;
    uint16_t createTime;
    uint16_t createDate;
    uint16_t accessDate;
    uint16_t clusterHigh; // FAT32
    uint16_t writeTime;
    uint16_t writeDate;
    uint16_t clusterLow;
    uint32_t size;

    uint32_t Cluster(bool fat32) const { return clusterLow | (fat32 ? static_cast<uint32_t>(clusterHigh) << 16 : 0); }
    void SetCluster(uint32_t cluster) {
        clusterLow = static_cast<uint16_t>(cluster);
        clusterHigh = static_cast<uint16_t>(cluster >> 16);
    }
};
static_assert(offsetof(DirectoryEntry, attributes) == 11);
static_assert(offsetof(DirectoryEntry, createTime) == 14);
static_assert(offsetof(DirectoryEntry, clusterHigh) == 20);
static_assert(offsetof(DirectoryEntry, writeTime) == 22);
static_assert(offsetof(DirectoryEntry, clusterLow) == 26);
static_assert(offsetof(DirectoryEntry, size) == 28);
static_assert(sizeof(DirectoryEntry) == 32);

constexpr uint32_t kEntryBytes = 32;
constexpr uint32_t kEntriesPerSector = 16;
constexpr uint32_t kMostDirectoryEntries = 65536; // what a FAT directory may hold

constexpr uint8_t kEndMark = 0x00;     // this slot and every later one are free
constexpr uint8_t kDeletedMark = 0xE5; // a free slot
constexpr uint8_t kE5Stand = 0x05;     // a name whose first character is E5h
constexpr uint8_t kLongNameAttributes = 0x0F;
constexpr uint8_t kLastLongNamePart = 0x40; // in a long-name entry's first byte: the first entry of its run

inline bool IsLongNamePart(const DirectoryEntry& entry) {
    return (entry.attributes & 0x3F) == kLongNameAttributes;
}

// The checksum of a short name that its long-name entries carry (at offset 13).
inline uint8_t ShortNameChecksum(const uint8_t (&name)[11]) {
    uint8_t sum = 0;
    for (uint8_t c : name)
        sum = static_cast<uint8_t>(((sum & 1) << 7) + (sum >> 1) + c);
    return sum;
}
constexpr size_t kLongNameChecksumOffset = 13;

} // namespace fat
