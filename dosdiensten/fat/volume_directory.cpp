// Directories on the volume: slots by number, names looked up, free slots found or made, entries
// marked free with their long-name parts, paths walked.
#include "dosdiensten/fat/volume.h"

namespace fat {

namespace {

// The name as a search compares it: a stored first byte 05h stands for E5h.
DosName StoredName(const DirectoryEntry& entry) {
    DosName name;
    __builtin_memcpy(name.fields, entry.name, sizeof name.fields);
    if (name.fields[0] == kE5Stand)
        name.fields[0] = kDeletedMark;
    return name;
}

// Only the whole component counts: "..." or ".A" is left for FormDosName to judge.
bool IsDots(const uint8_t* text, size_t length) {
    return (length == 1 && text[0] == '.') || (length == 2 && text[0] == '.' && text[1] == '.');
}

// The components of a DOS path, one after the other; "\" separates them.
struct Components {
    const uint8_t* at;
    const uint8_t* end;

    // Hands out pointers into the path itself, with a length and no terminator. "A\\B" gives "A",
    // an empty component and "B", but "A\" gives only "A", which is why Walk tests for a closing
    // separator on its own.
    bool Next(const uint8_t*& text, size_t& length) {
        if (at >= end)
            return false;
        const uint8_t* start = at;
        while (at < end && *at != '\\')
            ++at;
        text = start;
        length = static_cast<size_t>(at - start);
        if (at < end)
            ++at; // the separator
        return true;
    }
};

size_t Length(const char* text) {
    size_t length = 0;
    while (text[length] != 0)
        ++length;
    return length;
}

} // namespace

// Turns a slot number into a sector and a slot within it. False means the directory ends before
// index, which scans take as their normal end; a failure means the chain could not be followed.
msdos::Result<bool> Volume::Slot(uint32_t directory, uint32_t index, EntryPlace& place) {
    if (index >= kMostDirectoryEntries)
        return false;
    if (IsRootCluster(directory) && layout_.type != FatType::Fat32) {
        if (index >= layout_.rootEntries)
            return false;
        // The fixed root is one run of sectors with no chain: with 16 entries to a sector, index
        // 35 is slot 3 of the third sector.
        place = {layout_.rootStart + index / kEntriesPerSector, static_cast<uint16_t>(index % kEntriesPerSector)};
        return true;
    }
    uint32_t first = IsRootCluster(directory) ? layout_.rootCluster : directory;
    uint32_t perCluster = layout_.sectorsPerCluster * kEntriesPerSector;
    // With 4 sectors to a cluster there are 64 entries in each, so index 100 lies in the second
    // cluster of the chain (ordinal 1), at entry 36 there: sector 2, slot 4.
    uint32_t ordinal = index / perCluster;
    // No chain holds more clusters than the volume has: a directory that seems to loops.
    if (ordinal >= layout_.clusterCount)
        return msdos::Failure{msdos::kDataError};
    uint32_t cluster = first;
    uint32_t at = 0;
    // A chain can only be followed forward, so the remembered cluster helps only when it lies at
    // or before the one wanted; otherwise the walk starts from the first. A scan in order thus
    // takes one step per cluster instead of walking the chain again for every slot. Whoever frees
    // a directory's chain must clear memoCluster_.
    if (memoCluster_ != 0 && memoDirectory_ == first && memoOrdinal_ <= ordinal) {
        cluster = memoCluster_;
        at = memoOrdinal_;
    }
    if (!ValidCluster(cluster))
        return msdos::Failure{msdos::kSectorNotFound};
    while (at < ordinal) {
        msdos::Result<uint32_t> next = Next(cluster);
        if (!next.Ok())
            return msdos::Failure{next.Error()};
        // The chain ended early: the directory has no such slot, and the memo keeps its last good
        // position.
        if (next.Value() == 0)
            return false;
        cluster = next.Value();
        ++at;
    }
    memoDirectory_ = first;
    memoOrdinal_ = ordinal;
    memoCluster_ = cluster;
    uint32_t within = index % perCluster;
    place = {SectorOf(cluster) + within / kEntriesPerSector, static_cast<uint16_t>(within % kEntriesPerSector)};
    return true;
}

uint16_t Volume::ReadEntry(const EntryPlace& place, DirectoryEntry& entry) {
    uint16_t error;
    // Only a fixed root lies before the data area; a FAT32 root is made of clusters and counts as
    // Directory.
    SectorRole role = place.sector < layout_.dataStart ? SectorRole::RootDirectory : SectorRole::Directory;
    const uint8_t* data = cache_.Fetch(place.sector, role, error);
    if (data == nullptr)
        return error;
    __builtin_memcpy(&entry, data + place.slot * kEntryBytes, kEntryBytes);
    return 0;
}

// Changes one entry within its cached sector and leaves its neighbours as they were. The callers
// flush when their whole operation is done.
uint16_t Volume::WriteEntry(const EntryPlace& place, const DirectoryEntry& entry) {
    if (uint16_t marked = MarkCountUnknown(); marked != 0)
        return marked; // an entry freed loses its clusters until the FAT frees them too
    uint16_t error;
    SectorRole role = place.sector < layout_.dataStart ? SectorRole::RootDirectory : SectorRole::Directory;
    uint8_t* data = cache_.Fetch(place.sector, role, error);
    if (data == nullptr)
        return error;
    __builtin_memcpy(data + place.slot * kEntryBytes, &entry, kEntryBytes);
    if (uint16_t stored = cache_.Store(place.sector, role); stored != 0)
        return stored;
    // Told only once the store has succeeded, so a trace shows no slot that failed.
    listener_.Tell({VolumeEventKind::SlotWritten, role, place.slot, place.sector, 0, entry.name[0]});
    return 0;
}

// A name that is not there is no failure: found comes back with exists false. On the way, the scan
// remembers where a run of long-name parts began, so that MarkFree can later remove the parts
// together with their entry.
msdos::Result<Volume::Found> Volume::FindName(uint32_t directory, const DosName& name) {
    Found found;
    bool inRun = false;
    uint32_t runFirst = 0;
    uint8_t runChecksum = 0;
    for (uint32_t index = 0;; ++index) {
        EntryPlace place;
        msdos::Result<bool> slot = Slot(directory, index, place);
        if (!slot.Ok())
            return msdos::Failure{slot.Error()};
        if (!slot.Value())
            return found;
        DirectoryEntry entry{};
        if (uint16_t error = ReadEntry(place, entry); error != 0)
            return msdos::Failure{error};
        if (entry.name[0] == kEndMark)
            return found;
        if (entry.name[0] == kDeletedMark) {
            // A deleted slot breaks the run; parts before it cannot belong to an entry after it.
            inRun = false;
            continue;
        }
        if (IsLongNamePart(entry)) {
            // The part flagged as last is stored first, so it opens the run and its slot is where
            // the run begins.
            if ((entry.name[0] & kLastLongNamePart) != 0) {
                inRun = true;
                runFirst = index;
                runChecksum = reinterpret_cast<const uint8_t*>(&entry)[kLongNameChecksumOffset];
            }
            continue;
        }
        // The checksum ties the parts to the short name. Parts left behind by another entry do not
        // match, and are then not freed with this one.
        bool belongs = inRun && runChecksum == ShortNameChecksum(entry.name);
        // Reset before the label test, so that a label also ends the run.
        inRun = false;
        if ((entry.attributes & VolumeLabel) != 0)
            continue; // the label is found only by a search that asks for it
        if (StoredName(entry) == name) {
            found.exists = true;
            found.entry = entry;
            found.place = place;
            found.index = index;
            // With parts in slots 7 and 8 and the entry in 9, this is 7 and MarkFree clears 7 to
            // 9; without parts it is 9 and only the entry is cleared.
            found.longNameFirst = belongs ? runFirst : index;
            return found;
        }
    }
}

// Gives the first deleted or never used slot, and lengthens the directory by one cluster when
// there is none. The slot is not reserved: it stays free until the caller writes its entry.
msdos::Result<EntryPlace> Volume::FreeSlot(uint32_t directory) {
    uint32_t index = 0;
    for (;; ++index) {
        EntryPlace place;
        msdos::Result<bool> slot = Slot(directory, index, place);
        if (!slot.Ok())
            return msdos::Failure{slot.Error()};
        if (!slot.Value())
            break;
        DirectoryEntry entry{};
        if (uint16_t error = ReadEntry(place, entry); error != 0)
            return msdos::Failure{error};
        // Taking the slot with the end mark relies on the slots after it carrying the mark too, as
        // they do in a zeroed cluster.
        if (entry.name[0] == kEndMark || entry.name[0] == kDeletedMark)
            return place;
    }
    // Full: a fixed root cannot grow, nor a directory at its most entries, nor one on a full volume.
    if ((IsRootCluster(directory) && layout_.type != FatType::Fat32) || index >= kMostDirectoryEntries)
        return msdos::Failure{msdos::kAccessDenied};
    uint32_t first = IsRootCluster(directory) ? layout_.rootCluster : directory;
    uint32_t last = first;
    // Looks for the last cluster, the one whose FAT entry will take the link; the step count stops
    // a chain that loops.
    for (uint32_t steps = 0;; ++steps) {
        msdos::Result<uint32_t> next = Next(last);
        if (!next.Ok())
            return msdos::Failure{next.Error()};
        if (next.Value() == 0)
            break;
        if (steps > layout_.clusterCount)
            return msdos::Failure{msdos::kDataError};
        last = next.Value();
    }
    // Passing last makes Allocate pick only a cluster whose number can be set in last's entry. On
    // FAT12 that entry may lie across two sectors, where not every value can be written.
    msdos::Result<uint32_t> added = Allocate(last);
    if (!added.Ok())
        return msdos::Failure{added.Error()};
    if (added.Value() == 0)
        return msdos::Failure{msdos::kAccessDenied};
    // Zeroed before the directory's chain reaches it: until then it is a cluster nothing points to.
    if (uint16_t error = ZeroCluster(added.Value(), SectorRole::Directory); error != 0)
        return msdos::Failure{error};
    if (uint16_t error = SetFatEntry(last, added.Value()); error != 0)
        return msdos::Failure{error};
    return EntryPlace{SectorOf(added.Value()), 0};
}

uint16_t Volume::MarkFree(uint32_t directory, const Found& found) {
    // The long-name parts first: a run stopped between leaves a plain short entry, never a part
    // without its entry.
    for (uint32_t index = found.longNameFirst; index <= found.index; ++index) {
        EntryPlace place;
        msdos::Result<bool> slot = Slot(directory, index, place);
        if (!slot.Ok())
            return slot.Error();
        // The slot was there when FindName passed it, so a directory that now ends before it is
        // damaged.
        if (!slot.Value())
            return msdos::kDataError;
        DirectoryEntry entry{};
        if (uint16_t error = ReadEntry(place, entry); error != 0)
            return error;
        // Only the first byte changes; the rest of the entry stays on the volume.
        entry.name[0] = kDeletedMark;
        if (uint16_t error = WriteEntry(place, entry); error != 0)
            return error;
    }
    return 0;
}

// Checks an entry's cluster before anything reads or writes through it. The caller must already
// know that the entry is a directory.
msdos::Result<uint32_t> Volume::DirectoryCluster(const DirectoryEntry& entry) {
    uint32_t cluster = entry.Cluster(layout_.type == FatType::Fat32);
    if (cluster == 0 || (layout_.type == FatType::Fat32 && cluster == layout_.rootCluster))
        return msdos::Failure{msdos::kDataError}; // a subdirectory that is the root
    if (!ValidCluster(cluster))
        return msdos::Failure{msdos::kSectorNotFound};
    // A directory on a free or bad cluster would be overwritten by the next cluster taken.
    msdos::Result<uint32_t> value = FatEntry(cluster);
    if (!value.Ok())
        return value;
    // 0 is free, 1 is reserved, and the last value is the bad mark: FFFh with bit 3 cleared is
    // FF7h, and likewise FFF7h and 0FFFFFF7h for the wider types.
    if (value.Value() == 0 || value.Value() == 1 || value.Value() == (EndOfChain() & ~8u))
        return msdos::Failure{msdos::kDataError};
    return cluster;
}

// Adds to DirectoryCluster the test that the walk has not already passed through this cluster.
// Walk stops short of the last name, so the test for that one is made here.
msdos::Result<uint32_t> Volume::EnteredCluster(const Walked& walked, const DirectoryEntry& entry) {
    msdos::Result<uint32_t> cluster = DirectoryCluster(entry);
    if (cluster.Ok() && walked.OnTheWay(cluster.Value()))
        return msdos::Failure{msdos::kDataError};
    return cluster;
}

msdos::Result<Volume::Walked> Volume::Walk(const char* cwd, const char* path, bool wildcards) {
    // The path is made whole first, as text: the current directory's names, then the path's, "."
    // dropped and ".." taking the name before it away. Then the names are looked up from the root.
    Walked walked;
    constexpr size_t kMostNames = 64;
    DosName names[kMostNames];
    size_t count = 0;
    const uint8_t* text = reinterpret_cast<const uint8_t*>(path);
    size_t length = Length(path);
    // A leading separator starts at the root and leaves cwd unread. It is cut off first, so "\"
    // alone becomes an empty path and does not count as ending in a separator.
    if (length > 0 && text[0] == '\\') {
        ++text;
        --length;
    } else {
        Components current{reinterpret_cast<const uint8_t*>(cwd), reinterpret_cast<const uint8_t*>(cwd) + Length(cwd)};
        const uint8_t* part;
        size_t partLength;
        while (current.Next(part, partLength)) {
            // Empty components in cwd are skipped, while in the given path they are an error.
            if (partLength == 0)
                continue;
            if (count == kMostNames || !msdos::FormDosName(part, partLength, false, names[count]))
                return msdos::Failure{msdos::kPathNotFound};
            ++count;
        }
    }
    Components given{text, text + length};
    bool endsInSeparator = length > 0 && text[length - 1] == '\\';
    const uint8_t* part;
    size_t partLength;
    while (given.Next(part, partLength)) {
        // Next has already stepped over the separator, so this is true for the "A" of "A\" as
        // well; endsInSeparator tells the two cases apart.
        bool last = given.at >= given.end;
        if (partLength == 0)
            return msdos::Failure{msdos::kPathNotFound}; // "A\\B"
        if (IsDots(part, partLength)) {
            // With cwd "A\B", the path "..\C" becomes "A\C". At the root ".." has nothing to take
            // away and is ignored.
            if (partLength == 2 && count > 0)
                --count;
            walked.trailing = last;
            continue;
        }
        // Only a closing name without a separator may hold wildcards, and only there is a
        // malformed name reported as a file not found; anywhere else it is a path error.
        bool isName = last && !endsInSeparator;
        if (count == kMostNames || !msdos::FormDosName(part, partLength, wildcards && isName, names[count]))
            return msdos::Failure{isName ? msdos::kFileNotFound : msdos::kPathNotFound};
        walked.trailing = false;
        ++count;
    }
    if (endsInSeparator)
        walked.trailing = true;

    // The DOS form of the whole path.
    size_t at = 0;
    for (size_t i = 0; i < count; ++i) {
        // Eight characters, the dot, three more and the terminator.
        char name[13];
        size_t nameLength = msdos::DosNameText(names[i], name);
        // Leaves room for the separator and the terminator. A path that does not fit is refused,
        // not cut short.
        if (at + nameLength + 1 >= sizeof walked.dosForm)
            return msdos::Failure{msdos::kPathNotFound};
        if (i > 0)
            walked.dosForm[at++] = '\\';
        __builtin_memcpy(walked.dosForm + at, name, nameLength);
        at += nameLength;
    }
    walked.dosForm[at] = 0;

    uint32_t directory = 0;
    walked.depth = 0;
    // Stops before the last name, which may not exist or may be a pattern; FindNamed or Step looks
    // for it. For "A\B\C" this finds A in the root and B in A, and leaves C. Written as i + 1 <
    // count because count - 1 would wrap when there are no names.
    for (size_t i = 0; i + 1 < count; ++i) {
        msdos::Result<Found> found = FindName(directory, names[i]);
        if (!found.Ok())
            return msdos::Failure{found.Error()};
        if (!found.Value().exists || (found.Value().entry.attributes & Directory) == 0)
            return msdos::Failure{msdos::kPathNotFound};
        msdos::Result<uint32_t> cluster = DirectoryCluster(found.Value().entry);
        if (!cluster.Ok())
            return msdos::Failure{cluster.Error()};
        // Records each directory passed, so that a subdirectory leading back to one of them is
        // caught instead of followed.
        walked.way[walked.depth++] = directory;
        walked.directory = directory;
        if (walked.OnTheWay(cluster.Value()))
            return msdos::Failure{msdos::kDataError}; // a directory that holds itself
        directory = cluster.Value();
    }
    walked.directory = directory;
    walked.hasName = count > 0;
    if (count > 0)
        walked.name = names[count - 1];
    return walked;
}

// Resolves a path to its entry for callers that take no wildcards. Each rule is the error for one
// case: a malformed last name, the root, a name that does not exist. For the last two, 0 lets the
// case through, and the caller must then look at hasName or found.exists.
msdos::Result<Volume::Named> Volume::FindNamed(const char* cwd, const char* path, NameRules rules) {
    msdos::Result<Walked> walked = Walk(cwd, path, false);
    if (!walked.Ok())
        return msdos::Failure{walked.Error() == msdos::kFileNotFound ? rules.badName : walked.Error()};
    Named named{walked.Value(), {}};
    if (!named.walked.hasName) {
        if (rules.root != 0)
            return msdos::Failure{rules.root};
        return named;
    }
    msdos::Result<Found> found = FindName(named.walked.directory, named.walked.name);
    if (!found.Ok())
        return found.PassOn();
    named.found = found.Value();
    // For a caller that reports missing files, "X\" asks for a directory X, so its absence becomes
    // a path error.
    if (!named.found.exists && rules.missing != 0)
        return msdos::Failure{rules.missing == msdos::kFileNotFound && named.walked.trailing ? msdos::kPathNotFound
                                                                                           : rules.missing};
    return named;
}

// The root has no entry and would be refused here, so callers deal with it first: ChangeDirectory
// tests hasName, and RemoveDirectory has the root turned away by its rules.
msdos::Result<uint32_t> Volume::NamedDirectory(const Named& named) {
    if (!named.found.exists || (named.found.entry.attributes & Directory) == 0)
        return msdos::Failure{msdos::kPathNotFound};
    return EnteredCluster(named.walked, named.found.entry);
}

} // namespace fat
