// The find functions 4Eh and 4Fh and the transfer area (1Ah) they write their result block to, a
// SearchRecord.
//
// The result block's 21 reserved bytes hold the whole continuation: the drive, the pattern in its
// 11-character form, the mask, the slot of the layer's table that holds the directory listing with
// the serial number that slot had when the search began, and the position in that listing. The
// listing (the directory open, host names with their DOS names) is made once per first step; each
// later step goes on from the position, so a search over N entries costs as N. A step looks at its
// entries relative to the open directory, by name alone.
//
// Descriptors: a search that has run out, or whose step failed, holds none, as DOS keeps no handle
// for a search; at most kHeldDirectories unfinished ones hold their directory open, the least
// recently used giving its descriptor up first. A listing without its descriptor keeps its names
// and position, and opens the same directory again from the drive's open directory, by its real
// names and without following a link, if the search is ever continued.
#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <new>
#include <string>
#include <utility>

#include "dosdiensten/disk_rules/dos_names.h"
#include "dosdiensten/disk_rules/search_rule.h"
#include "dosdiensten/host/disk/attributes.h"
#include "dosdiensten/host/disk/dos_error.h"
#include "dosdiensten/host/disk/handles.h"
#include "dosdiensten/host/disk/host_names.h"
#include "dosdiensten/host/disk/msdos_volume.h"
#include "dosdiensten/host/disk/path_walk.h"
#include "dosdiensten/host/disk/time_stamp.h"
#include "dosdiensten/host/process/memory_shortage.h"
#include "dosdiensten/host/trace/system_calls.h"
#include "dosdiensten/msdos.h"
#include "dosdiensten/search.h"
#include "dosdiensten/trace/watched_call.h"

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
constexpr uint8_t kHeldDirectories = 8;
constexpr uint32_t kSerialMask = 0xFFFFFF;
constexpr unsigned kStatusMask = STATX_TYPE | STATX_MODE | STATX_SIZE | STATX_MTIME;

struct Listing {
    uint32_t serial = 0; // 0: the slot is free
    uint64_t lastUse = 0;
    int directoryFd = -1;     // -1 while the directory is not held open
    dev_t device = 0;         // the directory listed, to tell it when it is opened again
    ino_t inode = 0;
    uint8_t drive = 0;        // 0 = A:
    std::string below;        // the directory's host names below the drive's root
    bool dots = false;        // the directory is no root: "." and ".." come first
    bool parentShown = false; // ".." had a status when the search began: this one
    struct statx parent;
    host::NameListing names;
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

// The listing that holds its directory open and was used least recently, other than that slot's;
// -1 when there is none.
int OldestHoldingBut(uint8_t slot) {
    SearchTable& table = Table();
    int chosen = -1;
    for (uint8_t other = 0; other < kSlotCount; ++other)
        if (other != slot && table.slots[other].directoryFd >= 0 &&
            (chosen < 0 || table.slots[other].lastUse < table.slots[chosen].lastUse))
            chosen = other;
    return chosen;
}

// The descriptor closed; the names and the position stay.
void GiveUpDirectory(Listing& listing) {
    if (listing.directoryFd >= 0)
        host::sys::Close(listing.directoryFd);
    listing.directoryFd = -1;
}

void Release(Listing& listing) {
    listing.serial = 0;
    GiveUpDirectory(listing);
    listing.names = host::NameListing();
}

// Runs the attempt again while it fails for want of a descriptor and some other listing holds one:
// the least recently used gives its descriptor up.
template <class Attempt> msdos::Status FreeingDescriptors(uint8_t slot, Attempt attempt) {
    for (;;) {
        msdos::Status status = attempt();
        int other = OldestHoldingBut(slot);
        if (status.Error() != msdos::kTooManyOpenFiles || other < 0)
            return status;
        GiveUpDirectory(Table().slots[other]);
    }
}

// No more than kHeldDirectories listings keep their directory open: that slot's is the newest.
void KeepWithinBound(uint8_t slot) {
    SearchTable& table = Table();
    int held = 0;
    for (const Listing& listing : table.slots)
        held += listing.directoryFd >= 0;
    for (; held > kHeldDirectories; --held)
        GiveUpDirectory(table.slots[OldestHoldingBut(slot)]);
}

// The listed directory opened again, from the drive's open directory by the real names below its
// root: the same directory, or the search has run out (it was removed, moved or replaced since).
msdos::Status OpenListedDirectoryAgain(Listing& listing) {
    msdos::Result<host::OpenDirectory> directory = host::OpenRealBelowRoot(listing.drive, listing.below);
    if (!directory.Ok())
        return directory.Error() == msdos::kTooManyOpenFiles || directory.Error() == msdos::kDriveNotReady
                   ? directory.Error()
                   : msdos::kNoMoreFiles;
    struct stat status;
    if (host::sys::Fstat(directory.Value().fd.Get(), &status) != 0 || status.st_dev != listing.device ||
        status.st_ino != listing.inode)
        return {msdos::kNoMoreFiles};
    listing.directoryFd = directory.Value().fd.Release();
    return {msdos::kNoError};
}

// The directory the walk has reached, kept open for the listing: the walk's own descriptor, with the
// drive and the host names below its root that a link in it is resolved from.
void KeepListedDirectory(host::PathWalk& walk, Listing& listing) {
    struct stat status;
    if (host::sys::Fstat(walk.directory.fd.Get(), &status) == 0) {
        listing.device = status.st_dev;
        listing.inode = status.st_ino;
    }
    listing.directoryFd = walk.directory.fd.Release();
    listing.drive = walk.drive;
    listing.below = std::move(walk.directory.below);
}

// The logical parent's status, as the walk reached the directory: the host's ".." where no link was
// on the way, else the directory DOS came from.
bool StatusOfParent(const host::PathWalk& walk, struct statx& status) {
    if (walk.hostBelowRoot == walk.directory.below)
        return host::sys::Statx(walk.directory.fd.Get(), "..", AT_SYMLINK_NOFOLLOW, kStatusMask, &status) == 0;
    msdos::Result<host::OpenDirectory> parent = host::OpenParent(walk);
    if (!parent.Ok())
        return false;
    return host::sys::Statx(parent.Value().fd.Get(), "", AT_EMPTY_PATH, kStatusMask, &status) == 0;
}

void KeepStatus(const struct stat& from, struct statx& status) {
    status = {};
    status.stx_mode = static_cast<uint16_t>(from.st_mode);
    status.stx_size = static_cast<uint64_t>(from.st_size);
    status.stx_mtime.tv_sec = from.st_mtim.tv_sec;
    status.stx_mtime.tv_nsec = static_cast<uint32_t>(from.st_mtim.tv_nsec);
}

// A symbolic link in the listing is listed as the entry it leads to where it stays inside the drive;
// one that leads outside, dangles or loops is not listed. The attributes are then its target's, read
// where the target lies; Hidden for a leading dot goes by the link's own name.
bool FollowListedLink(const Listing& listing, const char* hostName, struct statx& status,
                      msdos::Result<uint8_t>& attributes) {
    host::OpenDirectory directory{host::Duplicate(listing.directoryFd), listing.below};
    if (!directory.fd.Valid())
        return false;
    msdos::Result<host::EntryLook> look = host::LookUpEntry(listing.drive, directory, hostName);
    if (!look.Ok() ||
        (look.Value().kind != host::EntryKind::File && look.Value().kind != host::EntryKind::Directory))
        return false;
    KeepStatus(look.Value().status, status);
    const host::EntryLook& entry = look.Value();
    attributes = entry.name.empty() ? msdos::Result<uint8_t>{Directory}
                                    : host::ReadDosAttributes(entry.directory.fd.Get(), entry.name.c_str(),
                                                              entry.status.st_mode, hostName);
    return true;
}

void WriteEntry(SearchRecord& record, uint8_t attributes, const struct statx& status, const char* name) {
    record.Attributes = attributes;
    record.TimeStamp = host::DosTimeStampOf(static_cast<time_t>(status.stx_mtime.tv_sec));
    // A Size holds no more than 2 GiB less a byte: a larger host file shows as that.
    constexpr uint64_t kLargestSize = 0x7FFFFFFF;
    uint64_t size = S_ISDIR(status.stx_mode) ? 0 : status.stx_size;
    record.Size = static_cast<int32_t>(size > kLargestSize ? kLargestSize : size);
    // Zero-terminated where the counted name goes: the services count it.
    uint8_t* text = reinterpret_cast<uint8_t*>(&record.Name);
    memset(text, 0, sizeof record.Name);
    memcpy(text, name, strlen(name));
}

// What one entry of a listing gives a step.
enum class Offer : uint8_t { PassedOver, Written, Failed };

// "." (at 0) or ".." (at 1), written where the pattern and the mask let it through.
Offer OfferDotEntry(const Listing& listing, uint32_t at, const msdos::DosName& pattern, uint8_t mask,
                    SearchRecord& record) {
    msdos::DosName name;
    memset(name.fields, ' ', sizeof name.fields);
    name.fields[0] = '.';
    if (at == 1)
        name.fields[1] = '.';
    if (!msdos::MatchesPattern(pattern, name) || !msdos::PassesMask(Directory, mask))
        return Offer::PassedOver;
    struct statx status;
    if (at == 0 ? host::sys::Statx(listing.directoryFd, "", AT_EMPTY_PATH, kStatusMask, &status) != 0
                : !listing.parentShown)
        return Offer::PassedOver;
    if (at == 1)
        status = listing.parent;
    WriteEntry(record, Directory, status, at == 0 ? "." : "..");
    return Offer::Written;
}

// The listing's entry of that index, written where the pattern and its attributes let it through.
// An entry gone since the listing, or one that is neither file nor directory, is passed over; one
// whose attributes cannot be read fails the step (failure says why).
Offer OfferNamedEntry(const Listing& listing, uint32_t index, const msdos::DosName& pattern, uint8_t mask,
                      SearchRecord& record, msdos::Status& failure) {
    if (!msdos::MatchesPattern(pattern, listing.names.Name(index)))
        return Offer::PassedOver;
    const char* hostName = listing.names.HostName(index);
    struct statx status;
    if (host::sys::Statx(listing.directoryFd, hostName, AT_SYMLINK_NOFOLLOW, kStatusMask, &status) != 0)
        return Offer::PassedOver;
    msdos::Result<uint8_t> attributes = uint8_t{0};
    if (S_ISLNK(status.stx_mode)) {
        if (!FollowListedLink(listing, hostName, status, attributes))
            return Offer::PassedOver;
    } else if (S_ISREG(status.stx_mode) || S_ISDIR(status.stx_mode)) {
        attributes = host::ReadDosAttributes(listing.directoryFd, hostName, status.stx_mode);
    } else {
        return Offer::PassedOver;
    }
    if (!(S_ISREG(status.stx_mode) || S_ISDIR(status.stx_mode)))
        return Offer::PassedOver;
    if (!attributes.Ok()) {
        failure = attributes.PassOn();
        return Offer::Failed;
    }
    if (!msdos::PassesMask(attributes.Value(), mask))
        return Offer::PassedOver;
    char name[13];
    msdos::DosNameText(listing.names.Name(index), name);
    WriteEntry(record, attributes.Value(), status, name);
    return Offer::Written;
}

// The listing a search's state names, with its descriptor (opened again where it was given up);
// kNoMoreFiles for a state that names none any more.
msdos::Result<Listing*> ListingToContinue(const SearchState& state) {
    SearchTable& table = Table();
    uint8_t slot = static_cast<uint8_t>(state.listing);
    uint32_t serial = state.listing >> 8;
    if (slot >= kSlotCount || serial == 0 || table.slots[slot].serial != serial)
        return msdos::Failure{msdos::kNoMoreFiles};
    Listing& listing = table.slots[slot];
    listing.lastUse = ++table.clock;
    if (listing.directoryFd < 0) {
        if (msdos::Status opened = FreeingDescriptors(slot, [&] { return OpenListedDirectoryAgain(listing); });
            !opened.Ok())
            return opened.PassOn();
        KeepWithinBound(slot);
    }
    return &listing;
}

// Goes on from the position in the state: the entry written, or the error of running out.
msdos::Status Step(SearchRecord& record, uint16_t nothingFound) {
    SearchState state = StateOf(record);
    msdos::Result<Listing*> continued = ListingToContinue(state);
    if (!continued.Ok())
        return continued.PassOn();
    Listing& listing = *continued.Value();
    msdos::DosName pattern;
    memcpy(pattern.fields, state.pattern, sizeof pattern.fields);
    const uint32_t dotCount = listing.dots ? 2 : 0;
    const uint64_t total = dotCount + listing.names.Count();
    msdos::Status outcome{nothingFound};
    Offer offer = Offer::PassedOver;
    while (offer == Offer::PassedOver && state.position < total) {
        const uint32_t at = state.position++;
        offer = at < dotCount ? OfferDotEntry(listing, at, pattern, state.mask, record)
                              : OfferNamedEntry(listing, at - dotCount, pattern, state.mask, record, outcome);
    }
    KeepState(record, state);
    if (offer == Offer::Written)
        return {msdos::kNoError};
    // Run out, or failed at an entry (a next step goes on after it). The listing stays until its slot
    // is taken again, without its descriptor: a copy of the record, further back in the same
    // listing, still goes on from its own position.
    GiveUpDirectory(listing);
    return outcome;
}

// The listing of a first step: every entry for a pattern with wildcards; for one without, the one
// entry of that name, looked up without naming the others where the name allows it.
msdos::Status MakeListing(Listing& listing, const msdos::DosName& pattern) try {
    if (msdos::HasWildcards(pattern)) {
        msdos::Result<host::NameListing> names = host::ReadDirectoryNames(listing.directoryFd);
        if (!names.Ok())
            return names.PassOn();
        listing.names = std::move(names.Value());
        return {msdos::kNoError};
    }
    msdos::Result<std::string> found = host::FindHostEntry(listing.directoryFd, pattern);
    if (!found.Ok())
        return found.PassOn();
    if (!found.Value().empty()) {
        listing.names.Add(found.Value().data(), found.Value().size());
        listing.names.SetName(0, pattern);
    }
    return {msdos::kNoError};
} catch (const std::bad_alloc&) {
    listing.names = host::NameListing(); // what there was of it given back
    return host::NotEnoughMemory();
}

} // namespace

namespace msdos {
namespace {


void SetTransferAreaOnHost(void* area) {
    Table().transferArea = static_cast<SearchRecord*>(area);
}

Status FindFirstOnHost(const char* pattern, uint16_t attributes) try {
    if (host::VolumePath on = host::VolumeOfPath(pattern); on.volume != nullptr)
        return host::onvolume::FindFirst(on, attributes, &Area());
    // The walk holds descriptors of its own: another listing may have to give its up first.
    Result<host::PathWalk> walked = host::PathWalk{};
    Status reached = FreeingDescriptors(kSlotCount, [&] {
        walked = host::WalkToLast(pattern);
        return Status{walked.Error()};
    });
    if (!reached.Ok())
        return {reached.Error() == kInvalidDrive ? kPathNotFound : reached.Error()};
    host::PathWalk& walk = walked.Value();
    if (walk.lastLength == 0)
        return {kPathNotFound};
    msdos::DosName name;
    if (!msdos::FormDosName(walk.last, walk.lastLength, true, name))
        return {kFileNotFound};

    SearchTable& table = Table();
    uint8_t slot = TakeSlot();
    Listing& listing = table.slots[slot];
    Release(listing);
    listing.dots = !walk.hostBelowRoot.empty();
    listing.parentShown = listing.dots && StatusOfParent(walk, listing.parent);
    KeepListedDirectory(walk, listing);
    KeepWithinBound(slot);
    if (Status made = FreeingDescriptors(slot, [&] { return MakeListing(listing, name); }); !made.Ok()) {
        Release(listing);
        return made;
    }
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
    return Step(record, msdos::HasWildcards(name) ? kNoMoreFiles : kFileNotFound);
} catch (const std::bad_alloc&) {
    return host::NotEnoughMemory();
}

Status FindNextOnHost() try {
    // A search's state begins with its drive, on a volume drive as on a directory drive.
    if (fat::Volume* volume = host::VolumeOfDrive(Area().State[0]); volume != nullptr)
        return host::onvolume::FindNext(*volume, &Area());
    return Step(Area(), kNoMoreFiles);
} catch (const std::bad_alloc&) {
    return host::NotEnoughMemory();
}

} // namespace

void SetTransferArea(void* area) {
    msdos::Watched<kSetTransferArea>([&] { SetTransferAreaOnHost(area); }, area);
}

Status FindFirst(const char* pattern, uint16_t attributes) {
    return msdos::Watched<kFindFirst>([&] { return FindFirstOnHost(pattern, attributes); }, pattern, attributes);
}

Status FindNext() {
    return msdos::Watched<kFindNext>([&] { return FindNextOnHost(); });
}

} // namespace msdos
