// Directories made, removed and made current; the search through a directory's entries.
#include "dosdiensten/fat/volume.h"

#include "dosdiensten/disk_rules/search_rule.h"

namespace fat {

namespace {

void DotsName(DirectoryEntry& entry, uint8_t dots) {
    __builtin_memset(entry.name, ' ', sizeof entry.name);
    entry.name[0] = '.';
    if (dots == 2)
        entry.name[1] = '.';
}

bool IsDotsEntry(const DirectoryEntry& entry) {
    return entry.name[0] == '.';
}

} // namespace

msdos::Status Volume::MakeDirectory(const char* cwd, const char* path) {
    if (!open_)
        return {msdos::kDriveNotReady};
    msdos::Result<Walked> walked = Walk(cwd, path, false);
    if (!walked.Ok())
        return {walked.Error() == msdos::kFileNotFound ? msdos::kPathNotFound : walked.Error()};
    if (!walked.Value().hasName)
        return {msdos::kAccessDenied};
    msdos::Result<Found> found = FindName(walked.Value().directory, walked.Value().name);
    if (!found.Ok())
        return {found.Error()};
    if (found.Value().exists)
        return {msdos::kAccessDenied};
    if (walked.Value().trailing)
        return {msdos::kPathNotFound};
    msdos::Result<EntryPlace> slot = FreeSlot(walked.Value().directory);
    if (!slot.Ok())
        return {slot.Error()};
    msdos::Result<uint32_t> cluster = Allocate();
    if (!cluster.Ok())
        return {cluster.Error()};
    if (cluster.Value() == 0)
        return {msdos::kAccessDenied};
    uint32_t now = Now();
    DirectoryEntry entry{};
    entry.attributes = Directory;
    entry.createTime = entry.writeTime = static_cast<uint16_t>(now);
    entry.createDate = entry.writeDate = entry.accessDate = static_cast<uint16_t>(now >> 16);
    // The new directory's cluster holds "." and ".." before its entry points to it.
    if (uint16_t error = ZeroCluster(cluster.Value(), SectorRole::Directory); error != 0)
        return {error};
    DirectoryEntry dots = entry;
    DotsName(dots, 1);
    dots.SetCluster(cluster.Value());
    if (uint16_t error = WriteEntry({SectorOf(cluster.Value()), 0}, dots); error != 0)
        return {error};
    DotsName(dots, 2);
    dots.SetCluster(walked.Value().directory); // 0 for the root, on FAT32 too
    if (uint16_t error = WriteEntry({SectorOf(cluster.Value()), 1}, dots); error != 0)
        return {error};
    __builtin_memcpy(entry.name, walked.Value().name.fields, sizeof entry.name);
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
    msdos::Result<Walked> walked = Walk(cwd, path, false);
    if (!walked.Ok())
        return {walked.Error() == msdos::kFileNotFound ? msdos::kPathNotFound : walked.Error()};
    if (!walked.Value().hasName)
        return {msdos::kAccessDenied}; // the root
    msdos::Result<Found> found = FindName(walked.Value().directory, walked.Value().name);
    if (!found.Ok())
        return {found.Error()};
    if (!found.Value().exists || (found.Value().entry.attributes & Directory) == 0)
        return {msdos::kPathNotFound};
    msdos::Result<uint32_t> cluster = EnteredCluster(walked.Value(), found.Value().entry);
    if (!cluster.Ok())
        return {cluster.Error()};
    if ((found.Value().entry.attributes & ReadOnly) != 0)
        return msdos::Failure{msdos::kAccessDenied};
    msdos::Result<Walked> current = Walk("", cwd, false);
    if (current.Ok() && current.Value().hasName) {
        msdos::Result<Found> here = FindName(current.Value().directory, current.Value().name);
        if (here.Ok() && here.Value().exists && here.Value().place == found.Value().place)
            return {msdos::kIsCurrentDirectory};
    }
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
    if (uint16_t error = MarkFree(walked.Value().directory, found.Value()); error != 0)
        return {error};
    memoCluster_ = 0;
    uint16_t freed = FreeChain(cluster.Value());
    uint16_t flushed = Flush();
    return {freed != 0 ? freed : flushed};
}

msdos::Status Volume::ChangeDirectory(const char* cwd, const char* path, char (&directory)[msdos::kCurrentDirectorySize]) {
    if (!open_)
        return {msdos::kDriveNotReady};
    msdos::Result<Walked> walked = Walk(cwd, path, false);
    if (!walked.Ok())
        return {walked.Error() == msdos::kFileNotFound ? msdos::kPathNotFound : walked.Error()};
    if (walked.Value().hasName) {
        msdos::Result<Found> found = FindName(walked.Value().directory, walked.Value().name);
        if (!found.Ok())
            return {found.Error()};
        if (!found.Value().exists || (found.Value().entry.attributes & Directory) == 0)
            return {msdos::kPathNotFound};
        if (msdos::Result<uint32_t> cluster = EnteredCluster(walked.Value(), found.Value().entry); !cluster.Ok())
            return {cluster.Error()};
    }
    size_t length = 0;
    while (walked.Value().dosForm[length] != 0)
        ++length;
    if (length > msdos::kCurrentDirectoryLength)
        return {msdos::kPathNotFound};
    __builtin_memcpy(directory, walked.Value().dosForm, length + 1);
    return {msdos::kNoError};
}

msdos::Status Volume::FindFirst(const char* cwd, const char* pattern, uint16_t mask, SearchContinuation& state,
                                FoundEntry& found) {
    if (!open_)
        return {msdos::kDriveNotReady};
    msdos::Result<Walked> walked = Walk(cwd, pattern, true);
    if (!walked.Ok())
        return {walked.Error()};
    if (!walked.Value().hasName || walked.Value().trailing)
        return {msdos::kFileNotFound};
    __builtin_memcpy(state.pattern, walked.Value().name.fields, sizeof state.pattern);
    state.mask = static_cast<uint8_t>(mask);
    state.directory = walked.Value().directory;
    state.next = 0;
    return Step(state, found, host::HasWildcards(walked.Value().name) ? msdos::kNoMoreFiles : msdos::kFileNotFound);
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
        if (!host::PassesMask(entry.attributes, state.mask))
            continue;
        DosName name;
        __builtin_memcpy(name.fields, entry.name, sizeof name.fields);
        if (name.fields[0] == kE5Stand)
            name.fields[0] = kDeletedMark;
        if (!host::MatchesPattern(pattern, name))
            continue;
        found.attributes = entry.attributes & msdos::kAttributeBits;
        found.timeStamp = entry.writeTime | static_cast<uint32_t>(entry.writeDate) << 16;
        found.size = entry.size > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int32_t>(entry.size);
        if ((entry.attributes & (Directory | VolumeLabel)) != 0)
            found.size = 0;
        host::DosNameText(name, found.name);
        state.next = index + 1;
        return {msdos::kNoError};
    }
    state.next = kMostDirectoryEntries;
    return {none};
}

} // namespace fat
