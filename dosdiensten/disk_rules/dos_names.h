#pragma once

// 8.3 names in their 11-character form (base padded with blanks to 8, extension to 3), as the
// directory search compares them. Pure functions over code page 437 bytes.

#include <stddef.h>
#include <stdint.h>

namespace msdos {

struct DosName {
    uint8_t fields[11]; // blank-padded; "." and ".." as in a directory entry

    bool operator==(const DosName&) const = default;
};

bool IsDosNameCharacter(uint8_t character); // in capitals or small letters alike
uint8_t DosCapital(uint8_t character);      // a-z and the small letters of code page 437 that have a capital

// A name as a program gives it: trailing blanks and dots are no part of it; the base is cut to 8,
// the extension (after the first dot) to 3. With wildcards, "*" fills the rest of its field with "?".
// False for a name that no entry can have (an invalid character, a second dot, no base).
bool FormDosName(const uint8_t* text, size_t length, bool wildcards, DosName& out);

// The entries every directory but a root has: "." (the directory itself) and ".." (its parent).
enum class DotEntry : uint8_t { None, Itself, Parent };
constexpr DotEntry DotEntryOf(const char* text, size_t length) {
    if (length == 0 || length > 2 || text[0] != '.' || (length == 2 && text[1] != '.'))
        return DotEntry::None;
    return length == 1 ? DotEntry::Itself : DotEntry::Parent;
}
inline DotEntry DotEntryOf(const uint8_t* text, size_t length) {
    return DotEntryOf(reinterpret_cast<const char*>(text), length);
}

// A host name (already in code page 437) that, in capitals, is an 8.3 name exactly as it stands.
bool IsValidShortName(const uint8_t* text, size_t length, DosName& out);

// "NAME.EXT", without the dot when there is no extension; returns the length (at most 12).
size_t DosNameText(const DosName& name, char (&out)[13]);

bool HasWildcards(const DosName& pattern);
bool MatchesPattern(const DosName& pattern, const DosName& name);

// The parts of a short alias, VFAT-like: the extension follows the last dot (a leading dot starts none),
// dots and blanks are dropped, other characters no DOS name can hold become "_", all in capitals.
struct AliasStem {
    uint8_t base[8];
    uint8_t baseLength; // the first 8 characters kept; the alias uses at most 6
    uint8_t extension[3];
    uint8_t extensionLength;
};
AliasStem FormAliasStem(const uint8_t* text, size_t length);
// The base cut to keep "~number" within eight characters, then the extension.
DosName FormAlias(const AliasStem& stem, uint32_t number);

} // namespace msdos
