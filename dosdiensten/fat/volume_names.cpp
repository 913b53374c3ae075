// Files and directories by name: erased, renamed, their attribute bytes read and set.
#include "dosdiensten/fat/volume.h"

namespace fat {

// Changes directory entries by path: a name is looked up to its entry and the entry's place, the
// refusals are tested, then the entry is written or freed and the volume flushed. Nothing is
// written until the checks on kind, trailing mark and attributes have passed. Order protects the
// volume: an entry goes before its clusters are freed, and before a second entry names the same
// clusters. Open files are tied to an entry's place, so deleting detaches their record and moving
// to another directory gives it the new place.
msdos::Status Volume::DeleteFile(const char* cwd, const char* path) {
    if (!open_)
        return {msdos::kDriveNotReady};
    msdos::Result<Named> named = FindNamed(cwd, path, kExisting);
    if (!named.Ok())
        return named.PassOn();
    const Walked& walked = named.Value().walked;
    const Found& found = named.Value().found;
    const DirectoryEntry& entry = found.entry;
    // Tested before the trailing mark, so a directory is always kAccessDenied here, with or
    // without it.
    if ((entry.attributes & Directory) != 0)
        return {msdos::kAccessDenied};
    if (walked.trailing)
        return {msdos::kPathNotFound};
    if ((entry.attributes & ReadOnly) != 0)
        return {msdos::kAccessDenied};
    // The entry is free before its clusters are.
    if (uint16_t error = MarkFree(walked.directory, found); error != 0)
        return {error};
    // The place still identifies an open file although its slot is now marked free: if a handle is
    // open there, the clusters stay until the last close.
    uint16_t released = ReleaseChain(found.place, entry.Cluster(layout_.type == FatType::Fat32));
    uint16_t flushed = Flush();
    return {released != 0 ? released : flushed};
}

// Resolves both paths and makes its checks on the names before the first write. Within one
// directory the entry is rewritten in its slot; to another directory it moves to a new slot,
// without its data being copied.
msdos::Status Volume::RenameFile(const char* cwd, const char* from, const char* to) {
    if (!open_)
        return {msdos::kDriveNotReady};
    msdos::Result<Walked> source = Walk(cwd, from, false);
    if (!source.Ok())
        return {source.Error()};
    if (!source.Value().hasName)
        return {msdos::kAccessDenied};
    msdos::Result<Walked> target = Walk(cwd, to, false);
    // A target path that leads nowhere is kAccessDenied, so that kFileNotFound is not taken to
    // mean the source.
    if (!target.Ok())
        return {target.Error() == msdos::kFileNotFound ? msdos::kAccessDenied : target.Error()};
    if (!target.Value().hasName || target.Value().trailing)
        return {msdos::kAccessDenied};
    msdos::Result<Found> old = FindName(source.Value().directory, source.Value().name);
    if (!old.Ok())
        return {old.Error()};
    if (!old.Value().exists)
        return {source.Value().trailing ? msdos::kPathNotFound : msdos::kFileNotFound};
    bool isDirectory = (old.Value().entry.attributes & Directory) != 0;
    if (source.Value().trailing && !isDirectory)
        return {msdos::kPathNotFound};
    msdos::Result<Found> clash = FindName(target.Value().directory, target.Value().name);
    if (!clash.Ok())
        return {clash.Error()};
    // A file renamed to its own name also ends here, since the search for the target finds the
    // file itself.
    if (clash.Value().exists)
        return {msdos::kAccessDenied};

    // Cluster, size, times and attributes go along unchanged; only the name differs.
    DirectoryEntry entry = old.Value().entry;
    __builtin_memcpy(entry.name, target.Value().name.fields, sizeof entry.name);
    if (entry.name[0] == kDeletedMark)
        entry.name[0] = kE5Stand;
    if (target.Value().directory == source.Value().directory) {
        // In place: the long-name parts go first, then the entry takes its new name.
        Found parts = old.Value();
        // The two are equal when there are no long-name parts. With parts in slots 4 and 5 and the
        // entry in 6, index becomes 5, so 4 to 5 are freed and the entry itself is not.
        if (parts.longNameFirst != parts.index) {
            parts.index -= 1;
            if (uint16_t error = MarkFree(source.Value().directory, parts); error != 0)
                return {error};
        }
        // The place does not change, so handles open on the file go on working without any update.
        uint16_t written = WriteEntry(old.Value().place, entry);
        uint16_t flushed = written == 0 ? Flush() : 0;
        return {written != 0 ? written : flushed};
    }
    // Into another directory: a directory keeps its parent, so only files move.
    if (isDirectory)
        return {msdos::kAccessDenied};
    // Sought before anything is freed: if no slot can be had, the source is still untouched.
    msdos::Result<EntryPlace> slot = FreeSlot(target.Value().directory);
    if (!slot.Ok())
        return {slot.Error()};
    // The old entry is freed before the new one is written: a run stopped between leaves lost
    // clusters, never two entries that share them.
    if (uint16_t error = MarkFree(source.Value().directory, old.Value()); error != 0)
        return {error};
    if (uint16_t error = WriteEntry(slot.Value(), entry); error != 0) {
        // Puts the old entry back, so the clusters have a name again; the error returned is the
        // first write's.
        WriteEntry(old.Value().place, old.Value().entry);
        return {error};
    }
    // Without this, the next UpdateEntry through an open handle would write to the old slot, which
    // may by then hold another file.
    if (OpenFileRecord* open = OpenRecordAt(old.Value().place); open != nullptr)
        open->place = slot.Value();
    return {Flush()};
}

msdos::Result<uint8_t> Volume::GetAttributes(const char* cwd, const char* path) {
    if (!open_)
        return msdos::Failure{msdos::kDriveNotReady};
    msdos::Result<Named> named = FindNamed(cwd, path, kExisting);
    if (!named.Ok())
        return named.PassOn();
    const Walked& walked = named.Value().walked;
    const Found& found = named.Value().found;
    // Only a directory may be named with the trailing mark.
    if (walked.trailing && (found.entry.attributes & Directory) == 0)
        return msdos::Failure{msdos::kPathNotFound};
    return static_cast<uint8_t>(found.entry.attributes & msdos::kAttributeBits);
}

msdos::Status Volume::SetAttributes(const char* cwd, const char* path, uint16_t attributes) {
    if (!open_)
        return {msdos::kDriveNotReady};
    msdos::Result<Named> named = FindNamed(cwd, path, kExisting);
    if (!named.Ok())
        return named.PassOn();
    const Walked& walked = named.Value().walked;
    const Found& found = named.Value().found;
    DirectoryEntry entry = found.entry;
    bool isDirectory = (entry.attributes & Directory) != 0;
    if (walked.trailing && !isDirectory)
        return {msdos::kPathNotFound};
    // The directory and label bits are the entry's kind: 4301h cannot give or take them.
    if ((attributes & VolumeLabel) != 0 || ((attributes & Directory) != 0 && !isDirectory) || attributes > 0xFF)
        return {msdos::kAccessDenied};
    // The directory bit comes from the entry and not from the argument: for a directory, 02h and
    // 12h both give 12h. Bits 40h and 80h are dropped.
    entry.attributes = static_cast<uint8_t>((attributes & (ReadOnly | Hidden | SystemFile | Archive)) |
                                            (entry.attributes & Directory));
    // An open file's record needs no change, as it holds no attributes and UpdateEntry reads them
    // from the entry again.
    uint16_t written = WriteEntry(found.place, entry);
    uint16_t flushed = written == 0 ? Flush() : 0;
    return {written != 0 ? written : flushed};
}

} // namespace fat
