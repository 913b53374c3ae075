// The find functions 4Eh and 4Fh and the transfer area (1Ah) they write their result block to.
//
// The result block's 21 reserved bytes hold the whole continuation: the drive, the pattern in its
// 11-character form, the mask, the slot of the layer's table that holds the directory listing with
// the serial number that slot had when the search began, and the position in that listing. The
// listing (host names with their DOS names) is made once per first step; each later step goes on
// from the position, so a search over N entries costs as N.
#include <string.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "dosdiensten/host/attributes.h"
#include "dosdiensten/host/dos_names.h"
#include "dosdiensten/host/host_names.h"
#include "dosdiensten/host/path_walk.h"
#include "dosdiensten/host/search_rule.h"
#include "dosdiensten/host/time_stamp.h"
#include "dosdiensten/msdos.h"

namespace {

constexpr size_t kStateDrive = 0;
constexpr size_t kStatePattern = 1; // 11 bytes
constexpr size_t kStateMask = 12;
constexpr size_t kStateSlot = 13;
constexpr size_t kStateSerial = 14;   // 3 bytes
constexpr size_t kStatePosition = 17; // 4 bytes
constexpr size_t kStateSize = 21;
static_assert(kStatePosition + 4 == kStateSize);

constexpr size_t kAttributes = 21;
constexpr size_t kTime = 22;
constexpr size_t kDate = 24;
constexpr size_t kSize = 26;
constexpr size_t kName = 30;
constexpr size_t kBlockSize = 43;

constexpr uint8_t kSlotCount = 32;
constexpr uint32_t kSerialMask = 0xFFFFFF;

struct Listing {
    uint32_t serial = 0; // 0: the slot is free
    uint64_t lastUse = 0;
    std::string hostDirectory;
    std::string hostParent; // of a directory other than the root: where ".." leads
    bool dots = false;      // the directory is no root: "." and ".." come first
    std::vector<host::NamedEntry> entries;
};

struct SearchTable {
    Listing slots[kSlotCount];
    uint32_t nextSerial = 1;
    uint64_t clock = 0;
    uint8_t* transferArea = nullptr;
    uint8_t defaultArea[128] = {};
};

SearchTable& Table() {
    static SearchTable table;
    return table;
}

uint8_t* Area() {
    SearchTable& table = Table();
    return table.transferArea != nullptr ? table.transferArea : table.defaultArea;
}

void Put16(uint8_t* at, uint32_t value) {
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}

void Put32(uint8_t* at, uint32_t value) {
    Put16(at, value);
    Put16(at + 2, value >> 16);
}

uint32_t Get32(const uint8_t* at) {
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
           static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24;
}

uint8_t TakeSlot() {
    SearchTable& table = Table();
    uint8_t chosen = 0;
    for (uint8_t slot = 0; slot < kSlotCount; ++slot) {
        if (table.slots[slot].serial == 0)
            return slot;
        if (table.slots[slot].lastUse < table.slots[chosen].lastUse)
            chosen = slot;
    }
    return chosen;
}

void Release(Listing& listing) {
    listing.serial = 0;
    std::vector<host::NamedEntry>().swap(listing.entries);
}

void WriteEntry(uint8_t* block, uint8_t attributes, const struct stat& status, const char* name) {
    block[kAttributes] = attributes;
    uint32_t stamp = host::DosTimeStampOf(status.st_mtime);
    Put16(block + kTime, stamp);
    Put16(block + kDate, stamp >> 16);
    uint64_t size = S_ISDIR(status.st_mode) ? 0 : static_cast<uint64_t>(status.st_size);
    Put32(block + kSize, size > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(size));
    memset(block + kName, 0, kBlockSize - kName);
    memcpy(block + kName, name, strlen(name));
}

// Goes on from the position in the state; 0 with the entry written, or the error of running out.
uint16_t Step(uint8_t* block, uint16_t nothingFound) {
    SearchTable& table = Table();
    uint8_t slot = block[kStateSlot];
    uint32_t serial = static_cast<uint32_t>(block[kStateSerial]) |
                      static_cast<uint32_t>(block[kStateSerial + 1]) << 8 |
                      static_cast<uint32_t>(block[kStateSerial + 2]) << 16;
    if (slot >= kSlotCount || serial == 0 || table.slots[slot].serial != serial)
        return msdos::kNoMoreFiles;
    Listing& listing = table.slots[slot];
    listing.lastUse = ++table.clock;
    host::DosName pattern;
    memcpy(pattern.fields, block + kStatePattern, sizeof pattern.fields);
    uint8_t mask = block[kStateMask];
    uint32_t position = Get32(block + kStatePosition);
    uint32_t dotCount = listing.dots ? 2 : 0;
    uint64_t total = dotCount + listing.entries.size();

    while (position < total) {
        uint32_t at = position++;
        struct stat status;
        if (at < dotCount) {
            host::DosName name;
            memset(name.fields, ' ', sizeof name.fields);
            name.fields[0] = '.';
            if (at == 1)
                name.fields[1] = '.';
            if (!host::MatchesPattern(pattern, name) || !host::PassesMask(Directory, mask))
                continue;
            const std::string& directory = at == 0 ? listing.hostDirectory : listing.hostParent;
            if (stat(directory.c_str(), &status) != 0)
                continue;
            Put32(block + kStatePosition, position);
            WriteEntry(block, Directory, status, at == 0 ? "." : "..");
            return msdos::kNoError;
        }
        const host::NamedEntry& entry = listing.entries[at - dotCount];
        if (!host::MatchesPattern(pattern, entry.dosName))
            continue;
        std::string hostPath = host::JoinHostPath(listing.hostDirectory, entry.hostName);
        // An entry gone since the listing, or one that is neither file nor directory, is passed over.
        if (stat(hostPath.c_str(), &status) != 0 || !(S_ISREG(status.st_mode) || S_ISDIR(status.st_mode)))
            continue;
        uint8_t attributes = host::ReadDosAttributes(hostPath.c_str(), status.st_mode);
        if (!host::PassesMask(attributes, mask))
            continue;
        char name[13];
        host::DosNameText(entry.dosName, name);
        Put32(block + kStatePosition, position);
        WriteEntry(block, attributes, status, name);
        return msdos::kNoError;
    }
    // The listing stays until its slot is taken again: a copy of the record, further back in the
    // same listing, still goes on from its own position.
    Put32(block + kStatePosition, position);
    return nothingFound;
}

} // namespace

namespace msdos {

void SetTransferArea(void* area) {
    Table().transferArea = static_cast<uint8_t*>(area);
}

Status FindFirst(const char* pattern, uint16_t attributes) {
    host::PathWalk walk;
    if (uint16_t error = host::WalkToLast(pattern, walk))
        return {error == kInvalidDrive ? kPathNotFound : error};
    if (walk.lastLength == 0)
        return {kPathNotFound};
    host::DosName name;
    if (!host::FormDosName(walk.last, walk.lastLength, true, name))
        return {kFileNotFound};

    SearchTable& table = Table();
    uint8_t slot = TakeSlot();
    Listing& listing = table.slots[slot];
    Release(listing);
    listing.hostDirectory = walk.HostDirectory();
    listing.dots = !walk.hostBelowRoot.empty();
    if (listing.dots) {
        host::PathWalk parent = walk;
        host::EnterComponent(parent, reinterpret_cast<const uint8_t*>(".."), 2);
        listing.hostParent = parent.HostDirectory();
    }
    if (uint16_t error = host::ReadDirectoryNames(listing.hostDirectory, listing.entries))
        return {error};
    listing.serial = table.nextSerial;
    table.nextSerial = (table.nextSerial + 1) & kSerialMask;
    if (table.nextSerial == 0)
        table.nextSerial = 1;

    uint8_t* block = Area();
    block[kStateDrive] = walk.drive;
    memcpy(block + kStatePattern, name.fields, sizeof name.fields);
    block[kStateMask] = static_cast<uint8_t>(attributes);
    block[kStateSlot] = slot;
    block[kStateSerial] = static_cast<uint8_t>(listing.serial);
    block[kStateSerial + 1] = static_cast<uint8_t>(listing.serial >> 8);
    block[kStateSerial + 2] = static_cast<uint8_t>(listing.serial >> 16);
    Put32(block + kStatePosition, 0);
    return {Step(block, host::HasWildcards(name) ? kNoMoreFiles : kFileNotFound)};
}

Status FindNext() {
    return {Step(Area(), kNoMoreFiles)};
}

} // namespace msdos
