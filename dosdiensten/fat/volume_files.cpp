// Files by handle: created, opened, read, written, positioned, their times, closed.
#include "dosdiensten/fat/volume.h"

namespace fat {

namespace {

// Turns handle numbers into reads, writes and seeks on FAT files. A handle has its own position,
// access mode and last place in the cluster chain; size, first cluster and time stamp sit in an
// open-file record that handles on one directory entry share. Reads and writes ask ClusterAt for
// the cluster under the position, then work sector by sector in the cache. UpdateEntry carries the
// record back to the directory entry after the data, and CloseHandle flushes the volume. A record
// whose entry is deleted or made anew is detached, and its chain lives until the last close.
constexpr uint8_t kAccessMask = 0x07;

// A count of bytes, or the error that took its place.
msdos::Result<uint16_t> Moved(uint16_t count, uint16_t error) {
    // The error wins: a count is handed on only when the error is zero.
    if (error != 0)
        return msdos::Failure{error};
    return count;
}

} // namespace

// Gives null for a closed volume, a number beyond the table and a slot not in use, so callers need
// this one test before they report kInvalidHandle.
Volume::HandleRecord* Volume::HandleOf(uint8_t handle) {
    if (!open_ || handle >= kHandles || handles_[handle].file == 0)
        return nullptr;
    return &handles_[handle];
}

// Detached records are passed over because their directory slot may already belong to another
// file. One place can thus have a detached record and a live one side by side.
Volume::OpenFileRecord* Volume::OpenRecordAt(const EntryPlace& place) {
    for (OpenFileRecord& file : files_)
        if (file.users != 0 && !file.detached && file.place == place)
            return &file;
    return nullptr;
}

// Clears the remembered chain place of every handle on the file, not just the caller's: another
// handle could still point at a cluster that has since been freed.
void Volume::ForgetWalks(const OpenFileRecord& file) {
    for (HandleRecord& handle : handles_)
        if (handle.file != 0 && &FileOf(handle) == &file)
            handle.walkCluster = 0;
}

// Finds a free handle and a record before it changes either table for good, so running out of one
// or the other leaves no user counted.
msdos::Result<uint8_t> Volume::NewHandle(const EntryPlace& place, const DirectoryEntry& entry, uint8_t access) {
    uint8_t handle = 0;
    while (handle < kHandles && handles_[handle].file != 0)
        ++handle;
    if (handle == kHandles)
        return msdos::Failure{msdos::kTooManyOpenFiles};
    // A file that is already open keeps its record, and the entry passed in is then ignored: the
    // record has the newer size and first cluster.
    OpenFileRecord* file = OpenRecordAt(place);
    if (file == nullptr) {
        for (OpenFileRecord& free : files_)
            if (free.users == 0) {
                file = &free;
                break;
            }
        if (file == nullptr)
            return msdos::Failure{msdos::kTooManyOpenFiles};
        *file = {};
        file->place = place;
        file->first = entry.Cluster(layout_.type == FatType::Fat32);
        file->size = entry.size;
        // The date goes in the high word and the time in the low one: date 5A21h and time 6000h
        // give 5A216000h. UpdateEntry takes them apart the same way.
        file->timeStamp = entry.writeTime | static_cast<uint32_t>(entry.writeDate) << 16;
    }
    ++file->users;
    handles_[handle] = {};
    // The record's index plus one, since zero marks a free handle: files_[0] is stored as 1.
    handles_[handle].file = static_cast<uint8_t>(file - files_ + 1);
    handles_[handle].access = access;
    return handle;
}

uint16_t Volume::ReleaseChain(const EntryPlace& place, uint32_t first) {
    // An open file keeps its clusters until its last handle closes; only then are they freed.
    if (OpenFileRecord* open = OpenRecordAt(place); open != nullptr) {
        // From here OpenRecordAt no longer finds the record, UpdateEntry leaves the directory
        // alone, and CloseHandle frees the chain when the users reach zero.
        open->detached = true;
        return 0;
    }
    return FreeChain(first);
}

// An existing file is emptied but keeps its directory slot, name and creation time; a new name
// gets a free slot. The handle can read and write even if the attributes ask for read-only, as
// that bit is tested in OpenFile and not here.
msdos::Result<uint8_t> Volume::CreateFile(const char* cwd, const char* path, uint8_t attributes) {
    if (!open_)
        return msdos::Failure{msdos::kDriveNotReady};
    // The last code is zero where OpenFile passes kFileNotFound: a missing name must come through
    // here, for the branch below to make its entry.
    msdos::Result<Named> named = FindNamed(cwd, path, {msdos::kFileNotFound, msdos::kAccessDenied, 0});
    if (!named.Ok())
        return named.PassOn();
    const Walked& walked = named.Value().walked;
    const Found& found = named.Value().found;
    if (walked.trailing)
        return msdos::Failure{found.exists && (found.entry.attributes & Directory) != 0 ? msdos::kAccessDenied
                                                                                        : msdos::kPathNotFound};
    DirectoryEntry entry{};
    EntryPlace place;
    uint32_t oldChain = 0;
    uint32_t now = Now();
    if (found.exists) {
        const DirectoryEntry& old = found.entry;
        if ((old.attributes & (Directory | VolumeLabel | ReadOnly)) != 0)
            return msdos::Failure{msdos::kAccessDenied};
        entry = old;
        place = found.place;
        oldChain = old.Cluster(layout_.type == FatType::Fat32);
        // A handle open on the file keeps its clusters: the file made anew is another.
        if (OpenFileRecord* open = OpenRecordAt(place); open != nullptr) {
            open->detached = true;
            // The chain now belongs to the detached record, so the FreeChain below must not touch
            // it.
            oldChain = 0;
        }
    } else {
        msdos::Result<EntryPlace> free = FreeSlot(walked.directory);
        if (!free.Ok())
            return msdos::Failure{free.Error()};
        place = free.Value();
        __builtin_memcpy(entry.name, walked.name.fields, sizeof entry.name);
        // A name that really begins with the deleted mark would make its entry read as free, so
        // another byte stands in for it on the volume.
        if (entry.name[0] == kDeletedMark)
            entry.name[0] = kE5Stand;
        entry.createTime = static_cast<uint16_t>(now);
        entry.createDate = static_cast<uint16_t>(now >> 16);
    }
    // Directory and label bits in the argument are dropped and Archive is always added: 11h
    // becomes 21h.
    entry.attributes = static_cast<uint8_t>((attributes & (ReadOnly | Hidden | SystemFile | Archive)) | Archive);
    // An empty file owns no cluster; ClusterAt allocates the first one when data is written.
    entry.SetCluster(0);
    entry.size = 0;
    entry.writeTime = static_cast<uint16_t>(now);
    entry.writeDate = static_cast<uint16_t>(now >> 16);
    entry.accessDate = static_cast<uint16_t>(now >> 16);
    // The entry first, then its old clusters: a run stopped between leaves them unreferenced.
    if (uint16_t error = WriteEntry(place, entry); error != 0)
        return msdos::Failure{error};
    if (oldChain != 0)
        if (uint16_t error = FreeChain(oldChain); error != 0)
            return msdos::Failure{error};
    return NewHandle(place, entry, msdos::kReadWriteAccess);
}

msdos::Result<uint8_t> Volume::OpenFile(const char* cwd, const char* path, uint8_t access) {
    if (!open_)
        return msdos::Failure{msdos::kDriveNotReady};
    // Only the low three bits choose the access; the sharing bits above them are ignored. 42h
    // gives mode 2, reading and writing, while modes 3 to 7 are refused.
    uint8_t mode = access & kAccessMask;
    if (mode > msdos::kReadWriteAccess)
        return msdos::Failure{msdos::kInvalidAccessCode};
    msdos::Result<Named> named = FindNamed(cwd, path, {msdos::kFileNotFound, msdos::kAccessDenied, msdos::kFileNotFound});
    if (!named.Ok())
        return named.PassOn();
    const Walked& walked = named.Value().walked;
    const Found& found = named.Value().found;
    const DirectoryEntry& entry = found.entry;
    // Tested before the trailing mark, so a directory gives kAccessDenied however its path was
    // written, and a plain file with the mark gives kPathNotFound.
    if ((entry.attributes & Directory) != 0)
        return msdos::Failure{msdos::kAccessDenied};
    if (walked.trailing)
        return msdos::Failure{msdos::kPathNotFound};
    if ((entry.attributes & ReadOnly) != 0 && mode != msdos::kReadAccess)
        return msdos::Failure{msdos::kAccessDenied};
    // The chain is checked against the size at the first open only. Later opens share the record,
    // whose size and first cluster count for more than the entry's.
    if (OpenRecordAt(found.place) == nullptr)
        if (uint16_t error = CheckChain(entry.Cluster(layout_.type == FatType::Fat32), entry.size); error != 0)
            return msdos::Failure{error};
    return NewHandle(found.place, entry, mode);
}

// Reads the entry afresh and changes only what the record knows, so that attributes set by name
// while the file was open survive. A detached file has no entry of its own any more, and writing
// to its old place could damage another file's.
uint16_t Volume::UpdateEntry(OpenFileRecord& file) {
    if (file.detached)
        return 0;
    DirectoryEntry entry{};
    if (uint16_t error = ReadEntry(file.place, entry); error != 0)
        return error;
    entry.SetCluster(file.first);
    entry.size = file.size;
    entry.attributes |= Archive;
    entry.writeTime = static_cast<uint16_t>(file.timeStamp);
    entry.writeDate = static_cast<uint16_t>(file.timeStamp >> 16);
    entry.accessDate = static_cast<uint16_t>(file.timeStamp >> 16);
    return WriteEntry(file.place, entry);
}

msdos::Status Volume::CloseHandle(uint8_t handle) {
    HandleRecord* record = HandleOf(handle);
    if (record == nullptr)
        return {msdos::kInvalidHandle};
    // Taken before the handle is cleared, because the handle is the only way to the record.
    OpenFileRecord& file = FileOf(*record);
    uint16_t error = 0;
    if (record->written && !file.detached)
        error = UpdateEntry(file);
    *record = {};
    // Only a detached file loses its clusters here; a file that still has an entry keeps them. A
    // detached file that never got a cluster has nothing to free.
    if (--file.users == 0 && file.detached && file.first != 0) {
        uint16_t freed = FreeChain(file.first);
        if (error == 0)
            error = freed;
    }
    // Flushed even after an error, and the earliest error is the one returned.
    uint16_t flushed = Flush();
    return {error != 0 ? error : flushed};
}

// Gives the cluster that holds the file's cluster number ordinal, counted from zero. With grow,
// missing clusters are added and a value of 0 means the volume is full; without it, a chain that
// ends too soon is kDataError. Callers that grow must test for 0 before using the cluster.
msdos::Result<uint32_t> Volume::ClusterAt(HandleRecord& handle, uint32_t ordinal, bool grow) {
    OpenFileRecord& file = FileOf(handle);
    if (file.first == 0) {
        if (!grow)
            return msdos::Failure{msdos::kDataError};
        msdos::Result<uint32_t> first = Allocate();
        if (!first.Ok() || first.Value() == 0)
            return first;
        // Only the record learns of the new first cluster; the directory entry follows when
        // UpdateEntry runs.
        file.first = first.Value();
        ForgetWalks(file);
    }
    uint32_t cluster = file.first;
    uint32_t at = 0;
    // A FAT chain can only be followed forwards. From a remembered ordinal 10, ordinal 12 takes
    // two steps, while ordinal 9 starts again at the first cluster and takes nine.
    if (handle.walkCluster != 0 && handle.walkOrdinal <= ordinal) {
        cluster = handle.walkCluster;
        at = handle.walkOrdinal;
    }
    while (at < ordinal) {
        msdos::Result<uint32_t> next = Next(cluster);
        if (!next.Ok())
            return next;
        if (next.Value() == 0) {
            if (!grow)
                return msdos::Failure{msdos::kDataError}; // the file is longer than its chain
            // Marked as the chain's end before the chain reaches it.
            msdos::Result<uint32_t> added = Allocate(cluster);
            if (!added.Ok() || added.Value() == 0)
                return added;
            if (uint16_t error = SetFatEntry(cluster, added.Value()); error != 0)
                return msdos::Failure{error};
            // The new cluster takes the place of the missing link, and the walk goes on as if it
            // had been there.
            next.Value() = added.Value();
        }
        cluster = next.Value();
        ++at;
    }
    // Remembered only after success, so a failed walk leaves the earlier place, which still holds.
    // Sequential reads and writes then need at most one step for each new cluster.
    handle.walkOrdinal = ordinal;
    handle.walkCluster = cluster;
    return cluster;
}

msdos::Result<uint16_t> Volume::ReadHandle(uint8_t handle, void* data, uint16_t count) {
    HandleRecord* record = HandleOf(handle);
    if (record == nullptr)
        return msdos::Failure{msdos::kInvalidHandle};
    if (record->access == msdos::kWriteAccess)
        return msdos::Failure{msdos::kAccessDenied};
    OpenFileRecord& file = FileOf(*record);
    // At or beyond the end nothing is left, and the read succeeds with 0 bytes. With size 1000,
    // position 900 and count 512, 100 bytes are read.
    uint32_t left = record->position < file.size ? file.size - record->position : 0;
    uint32_t wanted = count < left ? count : left;
    uint8_t* out = static_cast<uint8_t*>(data);
    uint32_t done = 0;
    uint32_t clusterBytes = ClusterBytes();
    while (done < wanted) {
        uint32_t position = record->position;
        msdos::Result<uint32_t> cluster = ClusterAt(*record, position / clusterBytes, false);
        if (!cluster.Ok())
            return msdos::Failure{cluster.Error()};
        // With 2048-byte clusters and 512-byte sectors, position 5000 is cluster 2 of the file,
        // 904 bytes in: its second sector, byte 392, with 120 bytes to the sector's end.
        uint32_t within = position % clusterBytes;
        uint32_t sector = SectorOf(cluster.Value()) + within / kSectorBytes;
        uint32_t at = within % kSectorBytes;
        uint32_t chunk = kSectorBytes - at;
        if (chunk > wanted - done)
            chunk = wanted - done;
        uint16_t error;
        const uint8_t* bytes = cache_.Fetch(sector, SectorRole::FileData, error);
        if (bytes == nullptr)
            return msdos::Failure{error};
        __builtin_memcpy(out + done, bytes + at, chunk);
        done += chunk;
        record->position += chunk;
    }
    return static_cast<uint16_t>(done);
}

// Writes at the handle's position and moves it; a null data pointer writes zeros. The count
// returned is 16 bits wide, so callers must not ask for more than 65535 bytes at once.
msdos::Result<uint16_t> Volume::WriteBytes(HandleRecord& handle, const uint8_t* data, uint32_t count) {
    OpenFileRecord& file = FileOf(handle);
    uint32_t clusterBytes = ClusterBytes();
    uint32_t done = 0;
    while (done < count) {
        uint32_t position = handle.position;
        msdos::Result<uint32_t> cluster = ClusterAt(handle, position / clusterBytes, true);
        if (!cluster.Ok())
            return msdos::Failure{cluster.Error()};
        if (cluster.Value() == 0)
            break; // the volume is full: a short write
        uint32_t within = position % clusterBytes;
        uint32_t sector = SectorOf(cluster.Value()) + within / kSectorBytes;
        uint32_t at = within % kSectorBytes;
        uint32_t chunk = kSectorBytes - at;
        if (chunk > count - done)
            chunk = count - done;
        uint8_t* bytes;
        // position - at is where this sector starts in the file. With size 600, a short write at
        // 600 starts from offset 512 and must read the sector first; with size 1024, a write at
        // 1024 need not.
        if (chunk == kSectorBytes || position - at >= file.size) {
            // Nothing of the file in this sector yet, or all of it replaced: no read.
            bytes = cache_.Claim(sector);
            // A claimed sector is not read, so what this write leaves untouched is cleared;
            // otherwise old bytes from the buffer would land behind the file's data.
            if (chunk != kSectorBytes)
                __builtin_memset(bytes, 0, kSectorBytes);
        } else {
            uint16_t error;
            bytes = cache_.Fetch(sector, SectorRole::FileData, error);
            if (bytes == nullptr)
                return msdos::Failure{error};
        }
        if (data != nullptr)
            __builtin_memcpy(bytes + at, data + done, chunk);
        else
            __builtin_memset(bytes + at, 0, chunk);
        if (uint16_t error = cache_.Store(sector, SectorRole::FileData); error != 0)
            return msdos::Failure{error};
        done += chunk;
        handle.position += chunk;
        // The size follows each stored sector, so after an error it covers no bytes that were not
        // stored.
        if (handle.position > file.size)
            file.size = handle.position;
    }
    return static_cast<uint16_t>(done);
}

msdos::Result<uint16_t> Volume::WriteHandle(uint8_t handle, const void* data, uint16_t count) {
    HandleRecord* record = HandleOf(handle);
    if (record == nullptr)
        return msdos::Failure{msdos::kInvalidHandle};
    if (record->access == msdos::kReadAccess)
        return msdos::Failure{msdos::kAccessDenied};
    OpenFileRecord& file = FileOf(*record);
    // Set before any data moves, so the close brings the entry up to date even if this write
    // fails.
    record->written = true;
    // A time given through SetFileTime stays: later writes and the close do not replace it with
    // the clock's.
    if (!file.timeSet)
        file.timeStamp = Now();
    // Writing no bytes sets the file's length to the position, shorter or longer, as DOS does.
    if (count == 0) {
        uint16_t error = SetLength(*record, record->position);
        uint16_t updated = UpdateEntry(file);
        return Moved(0, error != 0 ? error : updated);
    }
    // Keeps position and size within 32 bits: at FFFFFFF0h a write of 100 bytes is cut to 15.
    uint32_t room = 0xFFFFFFFFu - record->position;
    uint32_t wanted = count < room ? count : room;
    // A position beyond the end: the gap is filled with zeros first.
    if (record->position > file.size) {
        uint32_t target = record->position;
        record->position = file.size;
        msdos::Result<uint16_t> gap = uint16_t{0};
        while (record->position < target && gap.Ok()) {
            // In steps of at most 32768, since WriteBytes counts in 16 bits: a gap of 70000 takes
            // 32768, 32768 and 4464.
            uint32_t step = target - record->position < 0x8000 ? target - record->position : 0x8000;
            gap = WriteBytes(*record, nullptr, step);
            if (gap.Ok() && gap.Value() < step)
                break;
        }
        // The zeros that did fit belong to the file now, so the entry is updated, but none of the
        // caller's bytes were written and the count is 0.
        if (!gap.Ok() || record->position < target) {
            uint16_t updated = UpdateEntry(file);
            return Moved(0, !gap.Ok() ? gap.Error() : updated);
        }
    }
    msdos::Result<uint16_t> written = WriteBytes(*record, static_cast<const uint8_t*>(data), wanted);
    // The entry after the data: its size and first cluster reach the volume only once the chain
    // holds what they promise.
    uint16_t updated = UpdateEntry(file);
    // An error from the data write outranks one from the entry; a short count is returned as it
    // is.
    if (written.Ok() && updated != 0)
        return msdos::Failure{updated};
    return written;
}

uint16_t Volume::SetLength(HandleRecord& handle, uint32_t length) {
    OpenFileRecord& file = FileOf(handle);
    // Growing leaves the entry to the caller, as WriteHandle calls UpdateEntry next; shrinking
    // must write it itself, before the chain is cut.
    if (length >= file.size) {
        if (length == file.size)
            return 0;
        uint32_t position = handle.position;
        handle.position = file.size;
        msdos::Result<uint16_t> gap = uint16_t{0};
        while (handle.position < length && gap.Ok()) {
            uint32_t step = length - handle.position < 0x8000 ? length - handle.position : 0x8000;
            gap = WriteBytes(handle, nullptr, step);
            if (gap.Ok() && gap.Value() < step)
                break;
        }
        handle.position = position;
        return gap.Ok() ? 0 : gap.Error();
    }
    // Shorter: the entry first, then the chain's new end, then the clusters beyond it.
    uint32_t clusterBytes = ClusterBytes();
    // Rounded up without adding to length, which could overflow: 4097 bytes in clusters of 2048
    // keep 3.
    uint32_t keep = length / clusterBytes + (length % clusterBytes != 0);
    uint32_t first = file.first;
    file.size = length;
    uint32_t rest = 0;
    // Length zero: the entry must stop naming the first cluster before the whole chain is freed.
    if (keep == 0) {
        rest = first;
        file.first = 0;
        if (uint16_t error = UpdateEntry(file); error != 0)
            return error;
    } else {
        if (uint16_t error = UpdateEntry(file); error != 0)
            return error;
        msdos::Result<uint32_t> last = ClusterAt(handle, keep - 1, false);
        if (!last.Ok())
            return last.Error();
        msdos::Result<uint32_t> next = Next(last.Value());
        if (!next.Ok())
            return next.Error();
        rest = next.Value();
        uint32_t end = last.Value();
        // An end that cannot be set across its two FAT sectors moves on: the chain then holds
        // more than the size needs, which the next writes use.
        for (uint32_t steps = 0; rest != 0 && !CanSetAtOnce(end, EndOfChain()); ++steps) {
            // More steps than the volume has clusters means that the chain runs in a circle.
            if (steps > layout_.clusterCount)
                return msdos::kDataError;
            end = rest;
            next = Next(end);
            if (!next.Ok())
                return next.Error();
            rest = next.Value();
        }
        // With no rest the chain already ends at the right cluster, and the FAT is left alone.
        if (rest != 0)
            if (uint16_t error = SetFatEntry(end, EndOfChain()); error != 0)
                return error;
    }
    // Any handle on the file may remember a cluster beyond the cut, so this comes before those
    // clusters are freed.
    ForgetWalks(file);
    return rest != 0 ? FreeChain(rest) : 0;
}

// A position beyond the end is allowed and does not change the size; a later write fills the gap,
// and a read there gives 0 bytes.
msdos::Result<uint32_t> Volume::SeekHandle(uint8_t handle, uint8_t origin, uint32_t offset) {
    HandleRecord* record = HandleOf(handle);
    if (record == nullptr)
        return msdos::Failure{msdos::kInvalidHandle};
    if (origin > msdos::kFromEnd)
        return msdos::Failure{msdos::kInvalidFunction};
    int64_t base = origin == msdos::kFromStart ? 0 : origin == msdos::kFromCurrent ? record->position : FileOf(*record).size;
    // From the start the offset is unsigned, otherwise signed: FFFFFFFEh at position 10 leads to 8
    // from the current position, but to 4294967294 from the start.
    int64_t distance = origin == msdos::kFromStart ? int64_t{offset} : int64_t{static_cast<int32_t>(offset)};
    int64_t after = base + distance;
    // Before the start, or beyond what 32 bits hold: refused, and the position stays.
    if (after < 0 || after > int64_t{0xFFFFFFFF})
        return msdos::Failure{msdos::kAccessDenied};
    record->position = static_cast<uint32_t>(after);
    return record->position;
}

// Answered from the shared record, so a write through another handle on the same file shows here.
msdos::Result<uint32_t> Volume::GetFileTime(uint8_t handle) {
    HandleRecord* record = HandleOf(handle);
    if (record == nullptr)
        return msdos::Failure{msdos::kInvalidHandle};
    return FileOf(*record).timeStamp;
}

// Writes the entry at once, so the time does not depend on the handle having written data; the
// mark keeps later writes from replacing it.
msdos::Status Volume::SetFileTime(uint8_t handle, uint32_t timeStamp) {
    HandleRecord* record = HandleOf(handle);
    if (record == nullptr)
        return {msdos::kInvalidHandle};
    OpenFileRecord& file = FileOf(*record);
    file.timeStamp = timeStamp;
    file.timeSet = true;
    return {UpdateEntry(file)};
}

} // namespace fat
