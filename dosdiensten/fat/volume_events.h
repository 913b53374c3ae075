#pragma once

// What a volume tells a listener about its work on the medium, for a trace: sectors read and
// written and what they hold, FAT entries set, directory slots written. Nothing is told while no
// listener is set, and the cost is then one test.

#include <stdint.h>

namespace fat {

enum class SectorRole : uint8_t { BootSector, FsInfo, Fat, RootDirectory, Directory, FileData };

enum class VolumeEventKind : uint8_t {
    SectorRead,    // sector, role
    SectorWritten, // sector, role
    FatEntrySet,   // cluster, value (every copy)
    SlotWritten,   // sector, slot (0-15 in the sector), the entry's first byte as value
};

struct VolumeEvent {
    VolumeEventKind kind;
    SectorRole role;
    uint16_t slot;
    uint32_t sector;
    uint32_t cluster;
    uint32_t value;
};

struct VolumeListener {
    void (*hear)(void* context, const VolumeEvent& event) = nullptr;
    void* context = nullptr;

    void Tell(const VolumeEvent& event) const {
        if (hear != nullptr)
            hear(context, event);
    }
};

} // namespace fat
