// The find functions 4Eh and 4Fh and the transfer area (1Ah) they write their result block to, a
// SearchRecord.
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
#include "dosdiensten/search.h"

namespace {

// The 21 reserved bytes of the result block, as this layer fills them.
struct [[gnu::packed]] SearchState {
    uint8_t drive;
    uint8_t pattern[11]; // the 11-character form
    uint8_t mask;
    uint32_t listing;  // the slot in the low byte, the slot's serial number when the search began above it
    uint32_t position; // in the listing
};
static_assert(sizeof(SearchState) == sizeof(SearchRecord::State));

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
    SearchRecord* transferArea = nullptr;
    SearchRecord defaultArea = {};
};

SearchTable& Table() {
    static SearchTable table;
    return table;
}

SearchRecord& Area() {
    SearchTable& table = Table();
    return table.transferArea != nullptr ? *table.transferArea : table.defaultArea;
}

SearchState StateOf(const SearchRecord& record) {
    SearchState state;
    memcpy(&state, record.State, sizeof state);
    return state;
}

void KeepState(SearchRecord& record, const SearchState& state) {
    memcpy(record.State, &state, sizeof state);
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

void WriteEntry(SearchRecord& record, uint8_t attributes, const struct stat& status, const char* name) {
    record.Attributes = attributes;
    record.TimeStamp = host::DosTimeStampOf(status.st_mtime);
    uint64_t size = S_ISDIR(status.st_mode) ? 0 : static_cast<uint64_t>(status.st_size);
    record.Size = static_cast<int32_t>(size > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(size));
    // Zero-terminated where the counted name goes: the services count it.
    uint8_t* text = reinterpret_cast<uint8_t*>(&record.Name);
    memset(text, 0, sizeof record.Name);
    memcpy(text, name, strlen(name));
}

// Goes on from the position in the state: the entry written, or the error of running out.
msdos::Status Step(SearchRecord& record, uint16_t nothingFound) {
    SearchTable& table = Table();
    SearchState state = StateOf(record);
    uint8_t slot = static_cast<uint8_t>(state.listing);
    uint32_t serial = state.listing >> 8;
    if (slot >= kSlotCount || serial == 0 || table.slots[slot].serial != serial)
        return {msdos::kNoMoreFiles};
    Listing& listing = table.slots[slot];
    listing.lastUse = ++table.clock;
    host::DosName pattern;
    memcpy(pattern.fields, state.pattern, sizeof pattern.fields);
    uint8_t mask = state.mask;
    uint32_t position = state.position;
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
            state.position = position;
            KeepState(record, state);
            WriteEntry(record, Directory, status, at == 0 ? "." : "..");
            return {msdos::kNoError};
        }
        const host::NamedEntry& entry = listing.entries[at - dotCount];
        if (!host::MatchesPattern(pattern, entry.dosName))
            continue;
        std::string hostPath = host::JoinHostPath(listing.hostDirectory, entry.hostName);
        // An entry gone since the listing, or one that is neither file nor directory, is passed over.
        if (stat(hostPath.c_str(), &status) != 0 || !(S_ISREG(status.st_mode) || S_ISDIR(status.st_mode)))
            continue;
        msdos::Result<uint8_t> attributes = host::ReadDosAttributesByPath(hostPath.c_str(), status.st_mode);
        if (!attributes.Ok()) {
            // The step fails at this entry; a next one goes on after it.
            state.position = position;
            KeepState(record, state);
            return {attributes.error};
        }
        if (!host::PassesMask(attributes.value, mask))
            continue;
        char name[13];
        host::DosNameText(entry.dosName, name);
        state.position = position;
        KeepState(record, state);
        WriteEntry(record, attributes.value, status, name);
        return {msdos::kNoError};
    }
    // The listing stays until its slot is taken again: a copy of the record, further back in the
    // same listing, still goes on from its own position.
    state.position = position;
    KeepState(record, state);
    return {nothingFound};
}

} // namespace

namespace msdos {

void SetTransferArea(void* area) {
    Table().transferArea = static_cast<SearchRecord*>(area);
}

Status FindFirst(const char* pattern, uint16_t attributes) {
    Result<host::PathWalk> walked = host::WalkToLast(pattern);
    if (!walked.Ok())
        return {walked.error == kInvalidDrive ? kPathNotFound : walked.error};
    const host::PathWalk& walk = walked.value;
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
        if (Status entered = host::EnterComponent(parent, reinterpret_cast<const uint8_t*>(".."), 2);
            !entered.Ok())
            return entered;
        listing.hostParent = parent.HostDirectory();
    }
    Result<std::vector<host::NamedEntry>> names = host::ReadDirectoryNames(walk.directory.fd.Get());
    if (!names.Ok())
        return {names.error};
    listing.entries = std::move(names.value);
    listing.serial = table.nextSerial;
    table.nextSerial = (table.nextSerial + 1) & kSerialMask;
    if (table.nextSerial == 0)
        table.nextSerial = 1;

    SearchState state;
    state.drive = walk.drive;
    memcpy(state.pattern, name.fields, sizeof state.pattern);
    state.mask = static_cast<uint8_t>(attributes);
    state.listing = slot | listing.serial << 8;
    state.position = 0;
    SearchRecord& record = Area();
    KeepState(record, state);
    return Step(record, host::HasWildcards(name) ? kNoMoreFiles : kFileNotFound);
}

Status FindNext() {
    return Step(Area(), kNoMoreFiles);
}

} // namespace msdos
