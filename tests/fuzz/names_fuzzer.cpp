// DOS names and aliases: host names (the input, split at "/", which no host name holds) named as a
// directory listing names them, and each piece formed as a program's name and as a pattern.

#include <stddef.h>
#include <stdint.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "dosdiensten/disk_rules/dos_names.h"
#include "dosdiensten/host/disk/host_names.h"
#include "fuzz_check.h"
#include "fuzz_text.h"

namespace {


const uint8_t* Bytes(const std::string& text) {
    return reinterpret_cast<const uint8_t*>(text.data());
}

std::string Text(const msdos::DosName& name) {
    char text[13];
    return std::string(text, msdos::DosNameText(name, text));
}

std::string Fields(const msdos::DosName& name) {
    return Printable(name.fields, sizeof name.fields);
}

// A name as a program gives it: what it forms reads back as itself, as the search shows it.
void CheckFormedName(const std::string& piece) {
    msdos::DosName name;
    if (msdos::FormDosName(Bytes(piece), piece.size(), false, name)) {
        const std::string text = Text(name);
        msdos::DosName again;
        FUZZ_CHECK(msdos::FormDosName(Bytes(text), text.size(), false, again) && again == name,
                   "%s formed %s, its text %s forms %s", Printable(piece).c_str(), Fields(name).c_str(),
                   Printable(text).c_str(), Fields(again).c_str());
        const bool dots = name.fields[0] == '.';
        FUZZ_CHECK(dots || (msdos::IsValidShortName(Bytes(text), text.size(), again) && again == name),
                   "%s formed %s, whose text %s is no short name", Printable(piece).c_str(),
                   Fields(name).c_str(), Printable(text).c_str());
    }
    msdos::DosName shortName;
    if (msdos::IsValidShortName(Bytes(piece), piece.size(), shortName)) {
        FUZZ_CHECK(msdos::FormDosName(Bytes(piece), piece.size(), false, name) && name == shortName,
                   "%s is a short name %s that forms %s", Printable(piece).c_str(), Fields(shortName).c_str(),
                   Fields(name).c_str());
    }
    msdos::DosName pattern;
    if (msdos::FormDosName(Bytes(piece), piece.size(), true, pattern) && pattern.fields[0] != '.') {
        // Blanks pad each field at its end; a field holds nothing after its first blank.
        for (size_t i = 0; i < 11; ++i) {
            const uint8_t c = pattern.fields[i];
            const bool blankBefore = (i != 0 && i != 8 && pattern.fields[i - 1] == ' ');
            FUZZ_CHECK(c == ' ' || c == '?' || msdos::IsDosNameCharacter(c), "%s formed the pattern %s",
                       Printable(piece).c_str(), Fields(pattern).c_str());
            FUZZ_CHECK(!blankBefore || c == ' ', "%s formed the pattern %s", Printable(piece).c_str(),
                       Fields(pattern).c_str());
        }
    }
}

struct Entry {
    std::string hostName;
    msdos::DosName dosName;
};

// The directory's entries, named as a listing names them, in its order.
std::vector<Entry> Named(const std::vector<std::string>& hostNames) {
    host::NameListing listing;
    for (const std::string& name : hostNames)
        listing.Add(name.data(), name.size());
    host::AssignDosNames(listing);
    std::vector<Entry> entries;
    for (size_t index = 0; index < listing.Count(); ++index)
        entries.push_back({listing.HostName(index), listing.Name(index)});
    return entries;
}

void CheckListing(const std::vector<std::string>& hostNames) {
    const std::vector<Entry> entries = Named(hostNames);
    std::set<std::string> shortForms; // the 8.3 names that host names stand for themselves
    std::string cp437;
    for (const std::string& hostName : hostNames) {
        msdos::DosName name;
        if (host::HostNameToCp437(hostName, cp437) &&
            msdos::IsValidShortName(Bytes(cp437), cp437.size(), name))
            shortForms.insert(Text(name));
    }
    std::set<std::string> given;
    for (const Entry& entry : entries) {
        const std::string text = Text(entry.dosName);
        FUZZ_CHECK(given.insert(text).second, "two entries are named %s", Printable(text).c_str());
        msdos::DosName again;
        FUZZ_CHECK(msdos::IsValidShortName(Bytes(text), text.size(), again) && again == entry.dosName,
                   "%s is named %s, no short name", Printable(entry.hostName).c_str(),
                   Fields(entry.dosName).c_str());
    }
    // A short name in the directory always names one of the entries it stands for, never an alias.
    for (const std::string& shortForm : shortForms)
        FUZZ_CHECK(given.count(shortForm) == 1, "no entry is named %s", Printable(shortForm).c_str());

    // The names do not depend on the order in which the directory lists its entries.
    std::vector<std::string> reversed(hostNames.rbegin(), hostNames.rend());
    std::vector<Entry> again = Named(reversed);
    for (const Entry& entry : entries) {
        auto same = std::find_if(again.begin(), again.end(),
                                 [&](const Entry& other) { return other.hostName == entry.hostName; });
        FUZZ_CHECK(same != again.end() && same->dosName == entry.dosName, "%s is named %s, in reverse %s",
                   Printable(entry.hostName).c_str(), Fields(entry.dosName).c_str(),
                   same == again.end() ? "none" : Fields(same->dosName).c_str());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> pieces;
    std::string piece;
    for (size_t i = 0; i <= size; ++i) {
        if (i == size || data[i] == '/') {
            pieces.push_back(piece);
            piece.clear();
        } else {
            piece += static_cast<char>(data[i]);
        }
    }

    std::string cp437;
    std::vector<std::string> hostNames;
    for (const std::string& name : pieces) {
        CheckFormedName(name);
        // Code page 437 text back and forth through its host form.
        const std::string hostForm = host::Cp437ToHostName(Bytes(name), name.size());
        FUZZ_CHECK(host::HostNameToCp437(hostForm, cp437) && cp437 == name,
                   "%s as the host name %s reads back %s", Printable(name).c_str(),
                   Printable(hostForm).c_str(), Printable(cp437).c_str());
        // A directory holds each name once, never an empty one, "." or "..", or one with a NUL.
        if (!name.empty() && name != "." && name != ".." && name.find('\0') == std::string::npos &&
            std::find(hostNames.begin(), hostNames.end(), name) == hostNames.end())
            hostNames.push_back(name);
    }
    CheckListing(hostNames);
    return 0;
}
