// Host names as DOS names: code page 437, capitals, and aliases computed once per directory listing.
#include "dosdiensten/host/host_names.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "dosdiensten/host/cp437.h"
#include "dosdiensten/host/dos_error.h"
#include "dosdiensten/host/host_fd.h"

namespace host {

namespace {

// The code point of the UTF-8 sequence at text[i], advancing i; -1 for a malformed sequence.
long DecodeUtf8(const std::string& text, size_t& i) {
    // The caller must make sure that i is below the text's size. At least one byte is consumed
    // even when the sequence is malformed, so a loop over the text always moves on.
    uint8_t lead = static_cast<uint8_t>(text[i++]);
    if (lead < 0x80)
        return lead;
    int more;
    long codePoint;
    // The lead byte tells how many bytes follow and gives the top bits. For C3 89 these are 3, and
    // 3 shifted by six with 9 added gives C9h.
    if ((lead & 0xE0) == 0xC0) {
        more = 1;
        codePoint = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        more = 2;
        codePoint = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        more = 3;
        codePoint = lead & 0x07;
    } else {
        return -1;
    }
    for (int k = 0; k < more; ++k) {
        // The byte that breaks a sequence is not consumed: C3 41 gives -1, and the next call
        // returns the letter A.
        if (i >= text.size() || (static_cast<uint8_t>(text[i]) & 0xC0) != 0x80)
            return -1;
        codePoint = (codePoint << 6) | (static_cast<uint8_t>(text[i++]) & 0x3F);
    }
    // Refuses a code point written in more bytes than it needs: C0 AF would decode to 2Fh, a
    // slash, which is below the 80h that two bytes start at.
    static constexpr long smallest[] = {0, 0x80, 0x800, 0x10000};
    if (codePoint < smallest[more] || codePoint > 0x10FFFF)
        return -1;
    return codePoint;
}

// A view of the name's own bytes, not a copy: the name must neither move nor change while the key
// is in use.
std::string_view Key(const DosName& name) {
    return std::string_view(reinterpret_cast<const char*>(name.fields), sizeof name.fields);
}

const uint8_t* Bytes(const std::string& text) {
    return reinterpret_cast<const uint8_t*>(text.data());
}

} // namespace

std::string JoinHostPath(const std::string& directory, const std::string& name) {
    if (name.empty())
        return directory;
    if (!directory.empty() && directory.back() == '/')
        return directory + name;
    return directory + "/" + name;
}

// False when at least one character had to become "_"; cp437 then still holds the whole name,
// which AssignDosNames uses to form the alias.
bool HostNameToCp437(const std::string& hostName, std::string& cp437) {
    cp437.clear();
    bool representable = true;
    for (size_t i = 0; i < hostName.size();) {
        long codePoint = DecodeUtf8(hostName, i);
        int code = codePoint < 0      ? -1
                   : codePoint < 0x80 ? static_cast<int>(codePoint)
                                      : Cp437FromUnicode(static_cast<uint32_t>(codePoint));
        if (code < 0) {
            representable = false;
            code = '_';
        }
        cp437.push_back(static_cast<char>(code));
    }
    return representable;
}

std::string Cp437ToHostName(const uint8_t* text, size_t length) {
    std::string out;
    for (size_t i = 0; i < length; ++i) {
        if (text[i] < 0x80) {
            out.push_back(static_cast<char>(text[i]));
            continue;
        }
        char bytes[4];
        size_t n = EncodeUtf8(Cp437Glyph(text[i]), bytes);
        out.append(bytes, n);
    }
    return out;
}

// Works in two passes: names that are valid DOS names take their own first, and the rest then get
// aliases around them. An alias therefore cannot take the name of a file that had a right to it.
// The entries must not be moved meanwhile, because the set of taken names points into them.
void AssignDosNames(std::vector<NamedEntry>& entries) {
    std::vector<size_t> order(entries.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Sorting makes the aliases independent of the order in which the host lists the directory.
    // Only indexes are sorted, so the entries stay in place.
    std::sort(order.begin(), order.end(),
              [&](size_t a, size_t b) { return entries[a].hostName < entries[b].hostName; });

    std::unordered_set<std::string_view> taken;
    taken.reserve(entries.size() * 2);
    std::vector<bool> named(entries.size(), false);
    std::string cp437;
    for (size_t index : order) {
        NamedEntry& entry = entries[index];
        if (!HostNameToCp437(entry.hostName, cp437))
            continue;
        if (!IsValidShortName(Bytes(cp437), cp437.size(), entry.dosName))
            continue;
        // Of "README" and "readme" the capitals sort first and keep the name; the other fails to
        // insert and goes on to the second pass.
        if (taken.insert(Key(entry.dosName)).second)
            named[index] = true;
    }

    // Each stem remembers the next tail number to try, so that a thousand names of one stem
    // cost a thousand tries, not half a million.
    std::unordered_map<std::string, uint32_t> nextNumber;
    for (size_t index : order) {
        if (named[index])
            continue;
        NamedEntry& entry = entries[index];
        HostNameToCp437(entry.hostName, cp437);
        // Only the first six characters of the base enter the key, so the stems LONGFILE and
        // LONGFIRE share one counter. The dot keeps base and extension apart.
        AliasStem stem = FormAliasStem(Bytes(cp437), cp437.size());
        std::string stemKey(reinterpret_cast<const char*>(stem.base),
                            stem.baseLength < 6 ? stem.baseLength : 6);
        stemKey.push_back('.');
        stemKey.append(reinterpret_cast<const char*>(stem.extension), stem.extensionLength);
        uint32_t& number = nextNumber.try_emplace(stemKey, 1).first->second;
        for (;; ++number) {
            entry.dosName = FormAlias(stem, number);
            // A refused key is not stored, so the next try may overwrite dosName. Once accepted,
            // the set points at it and it must stay as it is.
            if (taken.insert(Key(entry.dosName)).second)
                break;
        }
        // Steps past the number just used, so the next name with this key does not try it again.
        ++number;
    }
}

msdos::Result<std::vector<NamedEntry>> ReadDirectoryNames(int directoryFd) {
    std::vector<NamedEntry> entries;
    // A descriptor of its own for reading: the caller's may be O_PATH, and closedir closes this one.
    HostFd readable = OpenAt(directoryFd, ".", O_RDONLY | O_DIRECTORY);
    DIR* directory = readable.Valid() ? fdopendir(readable.Get()) : nullptr;
    if (directory == nullptr)
        return {{}, DosErrorFromHost(errno, msdos::kFindFirst, Missing::Path)};
    // The directory stream now owns the descriptor and closedir will close it; without the release
    // it would have two owners.
    readable.Release();
    // readdir returns null both at the end and on failure, and only errno tells the two apart. It
    // is saved before closedir can change it.
    errno = 0;
    while (dirent* entry = readdir(directory)) {
        if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0)
            continue;
        entries.push_back(NamedEntry{entry->d_name, {}});
    }
    int error = errno;
    closedir(directory);
    if (error != 0)
        return {{}, DosErrorFromHost(error, msdos::kFindFirst, Missing::Path)};
    // Done only with the whole listing at hand, since each alias depends on the names already
    // taken.
    AssignDosNames(entries);
    return {std::move(entries), msdos::kNoError};
}

msdos::Result<std::string> FindHostEntry(int directoryFd, const DosName& name) {
    // A host name that is the DOS name in capitals always stands for itself: among names of equal
    // capitals it sorts first.
    char text[13];
    size_t length = DosNameText(name, text);
    std::string exact = Cp437ToHostName(reinterpret_cast<const uint8_t*>(text), length);
    struct stat status;
    // Symbolic links are not followed, so a link whose target is missing is still found. A hit
    // here saves reading the whole directory.
    if (fstatat(directoryFd, exact.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0)
        return {exact, msdos::kNoError};
    msdos::Result<std::vector<NamedEntry>> entries = ReadDirectoryNames(directoryFd);
    if (!entries.Ok())
        return {{}, entries.error};
    for (NamedEntry& entry : entries.value)
        if (entry.dosName == name)
            return {std::move(entry.hostName), msdos::kNoError};
    // An entry that is not there is no error: the result is an empty name, which the caller has to
    // test for.
    return {{}, msdos::kNoError};
}

// Lists the whole directory even for one name, because its alias depends on its neighbours. Unlike
// FindHostEntry, it reports a missing name as an error.
msdos::Result<DosName> DosNameOfHostEntry(int directoryFd, const std::string& hostName) {
    msdos::Result<std::vector<NamedEntry>> entries = ReadDirectoryNames(directoryFd);
    if (!entries.Ok())
        return {{}, entries.error};
    for (const NamedEntry& entry : entries.value)
        if (entry.hostName == hostName)
            return {entry.dosName, msdos::kNoError};
    return {{}, msdos::kPathNotFound};
}

} // namespace host
