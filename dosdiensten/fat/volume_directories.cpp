// Directories made, removed and made current; the search through a directory's entries.
#include "dosdiensten/fat/volume.h"

#include "dosdiensten/disk_rules/search_rule.h"

namespace fat {

namespace {

// Carries out directory calls on an open volume, turning path text into entries and clusters. A
// path is first resolved to its parent directory and last name, then entries are reached slot by
// slot until an end mark or the end of the directory. Writes are ordered so that an entry does not
// point to a cluster that is not yet filled or already freed, and the flush comes last. A search
// keeps its whole position in the caller's state, so it must be started before it can be
// continued.
void DotsName(DirectoryEntry& entry, uint8_t dots) {
    __builtin_memset(entry.name, ' ', sizeof entry.name);
    entry.name[0] = '.';
    if (dots == 2)
        entry.name[1] = '.';
}

// One byte decides, which covers both "." and "..".
bool IsDotsEntry(const DirectoryEntry& entry) {
    return entry.name[0] == '.';
}

} // namespace

msdos::Status Volume::MakeDirectory(const char* cwd, const char* path) {
    if (!open_)
        return {msdos::kDriveNotReady};
    // The 0 in the rules lets a missing name through with found.exists false, which is the case
    // wanted here; the root itself is refused.
    msdos::Result<Named> named = FindNamed(cwd, path, {msdos::kPathNotFound, msdos::kAccessDenied, 0});
    if (!named.Ok())
        return named.PassOn();
    const Walked& walked = named.Value().walked;
    if (named.Value().found.exists)
        return {msdos::kAccessDenied};
    // A new name followed by a separator or a closing dots component, as in "NEW\", is refused.
    if (walked.trailing)
        return {msdos::kPathNotFound};
    // The slot comes before the cluster: a directory that can take no more entries fails here,
    // with no cluster taken for the new one.
    msdos::Result<EntryPlace> slot = FreeSlot(walked.directory);
    if (!slot.Ok())
        return {slot.Error()};
    msdos::Result<uint32_t> cluster = Allocate();
    if (!cluster.Ok())
        return {cluster.Error()};
    // Allocate reports a full volume as cluster 0, not as an error.
    if (cluster.Value() == 0)
        return {msdos::kAccessDenied};
    uint32_t now = Now();
    DirectoryEntry entry{};
    entry.attributes = Directory;
    // The low 16 bits of now are the time and the high 16 the date, the same packing Step hands
    // out in timeStamp.
    entry.createTime = entry.writeTime = static_cast<uint16_t>(now);
    entry.createDate = entry.writeDate = entry.accessDate = static_cast<uint16_t>(now >> 16);
    // The new directory's cluster holds "." and ".." before its entry points to it.
    if (uint16_t error = ZeroCluster(cluster.Value(), SectorRole::Directory); error != 0)
        return {error};
    // Copied while entry has neither name nor cluster, so both dots entries share its attributes
    // and stamps.
    DirectoryEntry dots = entry;
    DotsName(dots, 1);
    dots.SetCluster(cluster.Value());
    if (uint16_t error = WriteEntry({SectorOf(cluster.Value()), 0}, dots); error != 0)
        return {error};
    DotsName(dots, 2);
    dots.SetCluster(walked.directory); // 0 for the root, on FAT32 too
    if (uint16_t error = WriteEntry({SectorOf(cluster.Value()), 1}, dots); error != 0)
        return {error};
    __builtin_memcpy(entry.name, walked.name.fields, sizeof entry.name);
    if (entry.name[0] == kDeletedMark)
        entry.name[0] = kE5Stand;
    entry.SetCluster(cluster.Value());
    if (uint16_t error = WriteEntry(slot.Value(), entry); error != 0)
        return {error};
    return {Flush()};
}

msdos::Status Volume::RemoveDirectory(const char* cwd, const char* path) {
    if (!open_)
        return {msdos::kDriveNotReady};
    msdos::Result<Named> named = FindNamed(cwd, path, {msdos::kPathNotFound, msdos::kAccessDenied, msdos::kPathNotFound});
    if (!named.Ok())
        return named.PassOn();
    const Walked& walked = named.Value().walked;
    const Found& found = named.Value().found;
    msdos::Result<uint32_t> cluster = NamedDirectory(named.Value());
    if (!cluster.Ok())
        return {cluster.Error()};
    if ((found.entry.attributes & ReadOnly) != 0)
        return msdos::Failure{msdos::kAccessDenied};
    // The current directory is only text, so it is resolved from the root and compared by where
    // its entry lies; two spellings of one path then match. When it is the root, this lookup fails
    // and the removal goes on.
    msdos::Result<Named> current = FindNamed("", cwd, {msdos::kPathNotFound, msdos::kPathNotFound, msdos::kPathNotFound});
    if (current.Ok() && current.Value().found.place == found.place)
        return {msdos::kIsCurrentDirectory};
    // Only deleted slots, long-name parts and dots entries may come before the end; the first
    // other entry refuses the removal before anything has been written.
    for (uint32_t index = 0;; ++index) {
        EntryPlace place;
        msdos::Result<bool> slot = Slot(cluster.Value(), index, place);
        if (!slot.Ok())
            return {slot.Error()};
        if (!slot.Value())
            break;
        DirectoryEntry entry{};
        if (uint16_t error = ReadEntry(place, entry); error != 0)
            return {error};
        if (entry.name[0] == kEndMark)
            break;
        if (entry.name[0] == kDeletedMark || IsLongNamePart(entry) || IsDotsEntry(entry))
            continue;
        return {msdos::kAccessDenied}; // not empty
    }
    // The entry goes before the chain: a run stopped between them loses clusters but leaves no
    // entry that points to free ones.
    if (uint16_t error = MarkFree(walked.directory, found); error != 0)
        return {error};
    // Slot may still remember a cluster of the removed directory, as a parent that is a fixed root
    // never replaces the memo. Once freed, that cluster may belong to something else.
    memoCluster_ = 0;
    uint16_t freed = FreeChain(cluster.Value());
    // Flushed even when freeing failed, because the entry is already marked; the earlier error is
    // the one returned.
    uint16_t flushed = Flush();
    return {freed != 0 ? freed : flushed};
}

// Writes only the caller's text, and only after every check has passed, so a failure leaves the
// old current directory in place.
msdos::Status Volume::ChangeDirectory(const char* cwd, const char* path, char (&directory)[msdos::kCurrentDirectorySize]) {
    if (!open_)
        return {msdos::kDriveNotReady};
    msdos::Result<Named> named = FindNamed(cwd, path, {msdos::kPathNotFound, 0, msdos::kPathNotFound});
    if (!named.Ok())
        return named.PassOn();
    const Walked& walked = named.Value().walked;
    // The root has no entry to check, so a path without a name is accepted as it is.
    if (walked.hasName)
        if (msdos::Result<uint32_t> cluster = NamedDirectory(named.Value()); !cluster.Ok())
            return {cluster.Error()};
    size_t length = 0;
    while (walked.dosForm[length] != 0)
        ++length;
    if (length > msdos::kCurrentDirectoryLength)
        return {msdos::kPathNotFound};
    __builtin_memcpy(directory, walked.dosForm, length + 1);
    return {msdos::kNoError};
}

msdos::Status Volume::FindFirst(const char* cwd, const char* pattern, uint16_t mask, SearchContinuation& state,
                                FoundEntry& found) {
    if (!open_)
        return {msdos::kDriveNotReady};
    msdos::Result<Walked> walked = Walk(cwd, pattern, true);
    if (!walked.Ok())
        return {walked.Error()};
    // The root and a path with a trailing separator give no name to match.
    if (!walked.Value().hasName || walked.Value().trailing)
        return {msdos::kFileNotFound};
    __builtin_memcpy(state.pattern, walked.Value().name.fields, sizeof state.pattern);
    state.mask = static_cast<uint8_t>(mask);
    state.directory = walked.Value().directory;
    state.next = 0;
    // When nothing matches, a pattern with wildcards has run out of files, while a plain name was
    // not found.
    return Step(state, found, msdos::HasWildcards(walked.Value().name) ? msdos::kNoMoreFiles : msdos::kFileNotFound);
}

msdos::Status Volume::FindNext(SearchContinuation& state, FoundEntry& found) {
    if (!open_)
        return {msdos::kDriveNotReady};
    return Step(state, found, msdos::kNoMoreFiles);
}

msdos::Status Volume::Step(SearchContinuation& state, FoundEntry& found, uint16_t none) {
    // The state comes back from the program's memory: a directory that is no cluster of the
    // volume ends the search.
    if (state.directory != 0 && !ValidCluster(state.directory))
        return {none};
    DosName pattern;
    __builtin_memcpy(pattern.fields, state.pattern, sizeof pattern.fields);
    // Starts at the slot after the last match. A read error returns without moving state.next, so
    // the next call tries from the same slot.
    for (uint32_t index = state.next;; ++index) {
        EntryPlace place;
        msdos::Result<bool> slot = Slot(state.directory, index, place);
        if (!slot.Ok())
            return {slot.Error()};
        if (!slot.Value())
            break;
        DirectoryEntry entry{};
        if (uint16_t error = ReadEntry(place, entry); error != 0)
            return {error};
        if (entry.name[0] == kEndMark)
            break;
        if (entry.name[0] == kDeletedMark || IsLongNamePart(entry))
            continue;
        if (!msdos::PassesMask(entry.attributes, state.mask))
            continue;
        DosName name;
        __builtin_memcpy(name.fields, entry.name, sizeof name.fields);
        if (name.fields[0] == kE5Stand)
            name.fields[0] = kDeletedMark;
        if (!msdos::MatchesPattern(pattern, name))
            continue;
        found.attributes = entry.attributes & msdos::kAttributeBits;
        found.timeStamp = entry.writeTime | static_cast<uint32_t>(entry.writeDate) << 16;
        // found.size is signed: a stored size of 80000000h would turn negative, so it is held at
        // 7FFFFFFFh.
        found.size = entry.size > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int32_t>(entry.size);
        if ((entry.attributes & (Directory | VolumeLabel)) != 0)
            found.size = 0;
        msdos::DosNameText(name, found.name);
        // A match in slot 5 stores 6, so the next call does not return it again.
        state.next = index + 1;
        return {msdos::kNoError};
    }
    // Slot refuses this index at once, so later calls end without reading the directory again.
    state.next = kMostDirectoryEntries;
    return {none};
}

} // namespace fat
