// Host names as DOS names: code page 437, capitals, and aliases computed once per directory listing.
#include "dosdiensten/host/disk/host_names.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "dosdiensten/codepage/cp437.h"
#include "dosdiensten/host/codepage/cp437_text.h"
#include "dosdiensten/host/disk/dos_error.h"
#include "dosdiensten/host/disk/for_tests.h"
#include "dosdiensten/host/disk/host_fd.h"
#include "dosdiensten/host/disk/name_spellings.h"
#include "dosdiensten/host/trace/system_calls.h"

namespace host {

namespace {

// The code point of the UTF-8 sequence at text[i], advancing i; -1 for a malformed sequence.
// The code page 437 bytes of a host name into out, which holds as many bytes as the name: each
// UTF-8 sequence gives one byte, "_" where it has no code. False when some character had none.
uint32_t HashOf(const uint8_t* bytes, size_t length) {
    uint32_t hash = 2166136261u;
    for (size_t i = 0; i < length; ++i)
        hash = (hash ^ bytes[i]) * 16777619u;
    return hash;
}

size_t PowerOfTwoAtLeast(size_t count) {
    size_t capacity = 16;
    while (capacity < count)
        capacity *= 2;
    return capacity;
}

// The DOS names already given, as the indices of the entries that hold them, open addressed: four
// bytes a slot where a set of strings took some forty an entry.
class TakenNames {
  public:
    TakenNames(const NameListing& listing)
        : listing_(listing), slots_(PowerOfTwoAtLeast(listing.Count() * 2), kFree) {}

    // Takes the entry's present DOS name for it and gives its index back, or the index of the entry
    // that holds the name already.
    uint32_t Take(uint32_t index) {
        uint32_t& slot = Slot(listing_.Name(index));
        if (slot == kFree)
            slot = index;
        return slot;
    }
    // The name that one entry holds goes to another with the same name.
    void Replace(uint32_t holder, uint32_t index) { Slot(listing_.Name(holder)) = index; }

  private:
    static constexpr uint32_t kFree = 0xFFFFFFFF;

    // The slot that holds the name, or the free one where it would go.
    uint32_t& Slot(const msdos::DosName& name) {
        size_t mask = slots_.size() - 1;
        for (size_t at = HashOf(name.fields, sizeof name.fields) & mask;; at = (at + 1) & mask)
            if (slots_[at] == kFree || listing_.Name(slots_[at]) == name)
                return slots_[at];
    }

    const NameListing& listing_;
    std::vector<uint32_t> slots_;
};

// Each alias stem's next tail number to try, so that a thousand names of one stem cost a thousand
// tries, not half a million. Open addressed; it grows with the stems.
class NextTailNumbers {
  public:
    // The stem as its alias uses it: the base's first six characters and the extension, blank-padded
    // (a stem holds no blank).
    uint32_t& Of(const msdos::AliasStem& stem) {
        Slot key{};
        memset(key.stem, ' ', sizeof key.stem);
        memcpy(key.stem, stem.base, stem.baseLength < 6 ? stem.baseLength : 6);
        memcpy(key.stem + 6, stem.extension, stem.extensionLength);
        if ((used_ + 1) * 2 > slots_.size())
            Grow();
        Slot* slot = Place(key.stem);
        if (slot->number == 0) {
            memcpy(slot->stem, key.stem, sizeof key.stem);
            slot->number = 1;
            ++used_;
        }
        return slot->number;
    }

  private:
    struct Slot {
        uint8_t stem[9];
        uint32_t number; // 0: a free slot
    };

    Slot* Place(const uint8_t (&stem)[9]) {
        size_t mask = slots_.size() - 1;
        for (size_t at = HashOf(stem, sizeof stem) & mask;; at = (at + 1) & mask)
            if (slots_[at].number == 0 || memcmp(slots_[at].stem, stem, sizeof stem) == 0)
                return &slots_[at];
    }

    void Grow() {
        std::vector<Slot> old(slots_.empty() ? 0 : slots_.size() * 2);
        old.swap(slots_);
        if (slots_.empty())
            slots_.resize(64);
        for (const Slot& slot : old)
            if (slot.number != 0)
                *Place(slot.stem) = slot;
    }

    std::vector<Slot> slots_;
    size_t used_ = 0;
};

// Calls each(name, length) for every entry of an open directory in its order, "." and ".." left
// out. A descriptor of its own reads from the start, whatever the caller's position.
template <class Each> msdos::Status ForEachHostName(int directoryFd, Each each) {
    // Closed also when each throws for want of memory.
    struct Reading {
        int fd;
        ~Reading() {
            if (fd >= 0)
                sys::Close(fd);
        }
    } reading{DriveDescriptorAboveStandardHandles(sys::Openat(directoryFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC))};
    if (reading.fd < 0)
        return {DosErrorFromHost(errno, Missing::Path)};
    alignas(dirent64) char buffer[32768];
    int error = 0;
    for (;;) {
        ssize_t got = sys::Getdents64(reading.fd, buffer, sizeof buffer);
        if (got <= 0) {
            error = got < 0 ? errno : 0;
            break;
        }
        for (ssize_t at = 0; at < got;) {
            const dirent64* entry = reinterpret_cast<const dirent64*>(buffer + at);
            at += entry->d_reclen;
            const char* name = entry->d_name;
            const size_t length = strlen(name);
            if (msdos::DotEntryOf(name, length) != msdos::DotEntry::None)
                continue;
            each(name, length);
        }
    }
    sys::Close(reading.fd);
    reading.fd = -1;
    if (error != 0)
        return {DosErrorFromHost(error, Missing::Path)};
    return {msdos::kNoError};
}

bool HasAliasMark(const msdos::DosName& name) {
    for (uint8_t c : name.fields)
        if (c == '~')
            return true;
    return false;
}

// Trying a spelling costs less than reading one block of the directory.
bool CheaperToTry(int directoryFd, uint32_t spellings) {
    struct stat status;
    if (sys::Fstat(directoryFd, &status) != 0)
        return false;
    off_t blocks = status.st_size / 4096;
    return spellings <= (blocks > 1 ? blocks : 1);
}

enum class Tried : uint8_t { Found, None, Failed };

// The first spelling that is there, in byte order: the one that stands for the name.
Tried TrySpellings(int directoryFd, const msdos::DosName& name, std::string& hostName) {
    NameSpellings spellings(name);
    char spelling[NameSpellings::kLongest];
    while (spellings.Next(spelling)) {
        struct stat status;
        if (sys::Fstatat(directoryFd, spelling, &status, AT_SYMLINK_NOFOLLOW) == 0) {
            hostName = spelling;
            return Tried::Found;
        }
        if (errno != ENOENT)
            return Tried::Failed;
    }
    return Tried::None;
}

// The smallest host name in byte order that stands for the name, from one reading.
msdos::Result<std::string> SmallestStandingFor(int directoryFd, const msdos::DosName& name) {
    std::string smallest;
    bool found = false;
    msdos::Status read = ForEachHostName(directoryFd, [&](const char* hostName, size_t length) {
        msdos::DosName own;
        if (length >= NameSpellings::kLongest || !StandsForItself(hostName, length, own) || !(own == name))
            return;
        if (!found || strcmp(hostName, smallest.c_str()) < 0)
            smallest.assign(hostName, length);
        found = true;
    });
    if (!read.Ok())
        return read.PassOn();
    return smallest;
}

} // namespace

std::string JoinHostPath(const std::string& directory, const std::string& name) {
    if (name.empty())
        return directory;
    if (!directory.empty() && directory.back() == '/')
        return directory + name;
    return directory + "/" + name;
}

bool StandsForItself(const char* hostName, size_t length, msdos::DosName& name) {
    uint8_t cp437[256];
    size_t cp437Length;
    // Longer than 255 bytes is no host name; longer than 12 characters no 8.3 name.
    if (length > sizeof cp437 || !ToCp437(hostName, length, cp437, cp437Length))
        return false;
    return msdos::IsValidShortName(cp437, cp437Length, name);
}

void AssignDosNames(NameListing& listing) {
    // Of host names with equal capitals the first in byte order stands for itself: the one kept
    // needs no sorting. Only the others, and names no 8.3 name stands for, go in sorted order.
    const uint32_t count = static_cast<uint32_t>(listing.Count());
    TakenNames taken(listing);
    std::vector<uint32_t> aliased;
    for (uint32_t index = 0; index < count; ++index) {
        msdos::DosName own;
        const char* hostName = listing.HostName(index);
        if (!StandsForItself(hostName, strlen(hostName), own)) {
            aliased.push_back(index);
            continue;
        }
        listing.SetName(index, own);
        uint32_t holder = taken.Take(index);
        if (holder == index)
            continue;
        if (strcmp(hostName, listing.HostName(holder)) < 0) {
            taken.Replace(holder, index);
            aliased.push_back(holder);
        } else {
            aliased.push_back(index);
        }
    }
    std::sort(aliased.begin(), aliased.end(),
              [&](uint32_t a, uint32_t b) { return strcmp(listing.HostName(a), listing.HostName(b)) < 0; });

    NextTailNumbers nextNumbers;
    uint8_t cp437[256];
    // A name beyond 255 bytes, which a file system of UTF-16 names (NTFS, SMB) can give in UTF-8.
    std::vector<uint8_t> longer;
    for (uint32_t index : aliased) {
        const char* hostName = listing.HostName(index);
        const size_t length = strlen(hostName);
        uint8_t* out = cp437;
        if (length > sizeof cp437) {
            longer.resize(length);
            out = longer.data();
        }
        size_t cp437Length;
        ToCp437(hostName, length, out, cp437Length);
        msdos::AliasStem stem = msdos::FormAliasStem(out, cp437Length);
        uint32_t& number = nextNumbers.Of(stem);
        for (;; ++number) {
            listing.SetName(index, msdos::FormAlias(stem, number));
            if (taken.Take(index) == index)
                break;
        }
        ++number;
    }
}

msdos::Result<NameListing> ReadDirectoryNames(int directoryFd) {
    NameListing listing;
    msdos::Status read = ForEachHostName(
        directoryFd, [&](const char* hostName, size_t length) { listing.Add(hostName, length); });
    if (!read.Ok())
        return read.PassOn();
    AssignDosNames(listing);
    return listing;
}

msdos::Result<std::string> FindHostEntry(int directoryFd, const msdos::DosName& name) {
    return FindHostEntry(directoryFd, name, LookupBy::Cheapest);
}

msdos::Result<std::string> FindHostEntry(int directoryFd, const msdos::DosName& name, LookupBy by) {
    bool alias = HasAliasMark(name);
    bool spellings = by == LookupBy::Spellings ||
                     (by == LookupBy::Cheapest && CheaperToTry(directoryFd, NameSpellings(name).Count()));
    if (spellings) {
        std::string hostName;
        Tried tried = TrySpellings(directoryFd, name, hostName);
        if (tried == Tried::Found)
            return hostName;
        if (tried == Tried::None && !alias)
            return std::string();
    } else if (!alias) {
        return SmallestStandingFor(directoryFd, name);
    }
    // A host name standing for itself goes before any alias, so an alias needs every entry's name.
    msdos::Result<NameListing> listing = ReadDirectoryNames(directoryFd);
    if (!listing.Ok())
        return listing.PassOn();
    size_t index = listing.Value().Find(name);
    if (index == listing.Value().Count())
        return std::string();
    return std::string(listing.Value().HostName(index));
}

msdos::Result<msdos::DosName> DosNameOfHostEntry(int directoryFd, const std::string& hostName) {
    msdos::DosName own;
    if (StandsForItself(hostName.data(), hostName.size(), own)) {
        msdos::Result<std::string> standing = FindHostEntry(directoryFd, own);
        if (standing.Ok() && standing.Value() == hostName)
            return own;
    }
    msdos::Result<NameListing> listing = ReadDirectoryNames(directoryFd);
    if (!listing.Ok())
        return listing.PassOn();
    for (size_t index = 0; index < listing.Value().Count(); ++index)
        if (hostName == listing.Value().HostName(index))
            return listing.Value().Name(index);
    return msdos::Failure{msdos::kPathNotFound};
}

} // namespace host
