// Files and directories by name: erased, renamed, their attribute bytes read and set.
#include "dosdiensten/fat/volume.h"

namespace fat {

msdos::Status Volume::DeleteFile(const char* cwd, const char* path) {
    if (!open_)
        return {msdos::kDriveNotReady};
    msdos::Result<Walked> walked = Walk(cwd, path, false);
    if (!walked.Ok())
        return {walked.error};
    if (!walked.value.hasName)
        return {msdos::kFileNotFound};
    msdos::Result<Found> found = FindName(walked.value.directory, walked.value.name);
    if (!found.Ok())
        return {found.error};
    if (!found.value.exists)
        return {walked.value.trailing ? msdos::kPathNotFound : msdos::kFileNotFound};
    const DirectoryEntry& entry = found.value.entry;
    if ((entry.attributes & Directory) != 0)
        return {msdos::kAccessDenied};
    if (walked.value.trailing)
        return {msdos::kPathNotFound};
    if ((entry.attributes & ReadOnly) != 0)
        return {msdos::kAccessDenied};
    // The entry is free before its clusters are.
    if (uint16_t error = MarkFree(walked.value.directory, found.value); error != 0)
        return {error};
    uint16_t released = ReleaseChain(found.value.place, entry.Cluster(layout_.type == FatType::Fat32));
    uint16_t flushed = Flush();
    return {released != 0 ? released : flushed};
}

msdos::Status Volume::RenameFile(const char* cwd, const char* from, const char* to) {
    if (!open_)
        return {msdos::kDriveNotReady};
    msdos::Result<Walked> source = Walk(cwd, from, false);
    if (!source.Ok())
        return {source.error};
    if (!source.value.hasName)
        return {msdos::kAccessDenied};
    msdos::Result<Walked> target = Walk(cwd, to, false);
    if (!target.Ok())
        return {target.error == msdos::kFileNotFound ? msdos::kAccessDenied : target.error};
    if (!target.value.hasName || target.value.trailing)
        return {msdos::kAccessDenied};
    msdos::Result<Found> old = FindName(source.value.directory, source.value.name);
    if (!old.Ok())
        return {old.error};
    if (!old.value.exists)
        return {source.value.trailing ? msdos::kPathNotFound : msdos::kFileNotFound};
    bool isDirectory = (old.value.entry.attributes & Directory) != 0;
    if (source.value.trailing && !isDirectory)
        return {msdos::kPathNotFound};
    msdos::Result<Found> clash = FindName(target.value.directory, target.value.name);
    if (!clash.Ok())
        return {clash.error};
    if (clash.value.exists)
        return {msdos::kAccessDenied};

    DirectoryEntry entry = old.value.entry;
    __builtin_memcpy(entry.name, target.value.name.fields, sizeof entry.name);
    if (entry.name[0] == kDeletedMark)
        entry.name[0] = kE5Stand;
    if (target.value.directory == source.value.directory) {
        // In place: the long-name parts go first, then the entry takes its new name.
        Found parts = old.value;
        if (parts.longNameFirst != parts.index) {
            parts.index -= 1;
            if (uint16_t error = MarkFree(source.value.directory, parts); error != 0)
                return {error};
        }
        uint16_t written = WriteEntry(old.value.place, entry);
        uint16_t flushed = written == 0 ? Flush() : 0;
        return {written != 0 ? written : flushed};
    }
    // Into another directory: a directory keeps its parent, so only files move.
    if (isDirectory)
        return {msdos::kAccessDenied};
    msdos::Result<EntryPlace> slot = FreeSlot(target.value.directory);
    if (!slot.Ok())
        return {slot.error};
    // The old entry is freed before the new one is written: a run stopped between leaves lost
    // clusters, never two entries that share them.
    if (uint16_t error = MarkFree(source.value.directory, old.value); error != 0)
        return {error};
    if (uint16_t error = WriteEntry(slot.value, entry); error != 0) {
        WriteEntry(old.value.place, old.value.entry);
        return {error};
    }
    if (OpenFileRecord* open = OpenRecordAt(old.value.place); open != nullptr)
        open->place = slot.value;
    return {Flush()};
}

msdos::Result<uint8_t> Volume::GetAttributes(const char* cwd, const char* path) {
    if (!open_)
        return {0, msdos::kDriveNotReady};
    msdos::Result<Walked> walked = Walk(cwd, path, false);
    if (!walked.Ok())
        return {0, walked.error};
    if (!walked.value.hasName)
        return {0, msdos::kFileNotFound};
    msdos::Result<Found> found = FindName(walked.value.directory, walked.value.name);
    if (!found.Ok())
        return {0, found.error};
    if (!found.value.exists)
        return {0, walked.value.trailing ? msdos::kPathNotFound : msdos::kFileNotFound};
    if (walked.value.trailing && (found.value.entry.attributes & Directory) == 0)
        return {0, msdos::kPathNotFound};
    return {static_cast<uint8_t>(found.value.entry.attributes & msdos::kAttributeBits), msdos::kNoError};
}

msdos::Status Volume::SetAttributes(const char* cwd, const char* path, uint16_t attributes) {
    if (!open_)
        return {msdos::kDriveNotReady};
    msdos::Result<Walked> walked = Walk(cwd, path, false);
    if (!walked.Ok())
        return {walked.error};
    if (!walked.value.hasName)
        return {msdos::kFileNotFound};
    msdos::Result<Found> found = FindName(walked.value.directory, walked.value.name);
    if (!found.Ok())
        return {found.error};
    if (!found.value.exists)
        return {walked.value.trailing ? msdos::kPathNotFound : msdos::kFileNotFound};
    DirectoryEntry entry = found.value.entry;
    bool isDirectory = (entry.attributes & Directory) != 0;
    if (walked.value.trailing && !isDirectory)
        return {msdos::kPathNotFound};
    // The directory and label bits are the entry's kind: 4301h cannot give or take them.
    if ((attributes & VolumeLabel) != 0 || ((attributes & Directory) != 0 && !isDirectory) || attributes > 0xFF)
        return {msdos::kAccessDenied};
    entry.attributes = static_cast<uint8_t>((attributes & (ReadOnly | Hidden | SystemFile | Archive)) |
                                            (entry.attributes & Directory));
    uint16_t written = WriteEntry(found.value.place, entry);
    uint16_t flushed = written == 0 ? Flush() : 0;
    return {written != 0 ? written : flushed};
}

} // namespace fat
