// 8.3 names: validation, forming from what a program or the host gives, wildcard matching, aliases.
#include "dosdiensten/disk_rules/dos_names.h"

#include "dosdiensten/decimal_text.h"
#include "dosdiensten/dos_numbers.h"

namespace msdos {

namespace {

void Fill(DosName& name, uint8_t with) {
    for (uint8_t& c : name.fields)
        c = with;
}

// Writes one field (base or extension) from text; false for a character no name can hold.
bool FormField(const uint8_t* text, size_t length, bool wildcards, uint8_t* field, size_t width) {
    size_t put = 0;
    for (size_t i = 0; i < length; ++i) {
        uint8_t c = text[i];
        if (wildcards && c == '*') {
            while (put < width)
                field[put++] = '?';
            continue;
        }
        if (!(wildcards && c == '?') && !IsDosNameCharacter(c))
            return false;
        if (put < width)
            field[put++] = DosCapital(c);
    }
    return true;
}

} // namespace

// Blank, dot, wildcards and path separators are refused here; callers that accept one of these
// handle it themselves.
bool IsDosNameCharacter(uint8_t c) {
    if (c >= 0x80)
        return true;
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
        return true;
    switch (c) {
    case '!':
    case '#':
    case '$':
    case '%':
    case '&':
    case '\'':
    case '(':
    case ')':
    case '-':
    case '@':
    case '^':
    case '_':
    case '{':
    case '}':
    case '~':
    case '`':
        return true;
    default:
        return false;
    }
}

uint8_t DosCapital(uint8_t c) {
    if (c >= 'a' && c <= 'z')
        return static_cast<uint8_t>(c & ~msdos::kLowerCaseBit);
    // Letters above 7Fh whose capital has its own code; a code not listed stays as it is.
    switch (c) {
    case 0x81:
        return 0x9A; // ü
    case 0x82:
        return 0x90; // é
    case 0x84:
        return 0x8E; // ä
    case 0x86:
        return 0x8F; // å
    case 0x87:
        return 0x80; // ç
    case 0x91:
        return 0x92; // æ
    case 0x94:
        return 0x99; // ö
    case 0xA4:
        return 0xA5; // ñ
    default:
        return c;
    }
}

// Forgiving form: long fields are cut and trailing blanks and dots ignored. On false, out may be
// partly filled.
bool FormDosName(const uint8_t* text, size_t length, bool wildcards, DosName& out) {
    Fill(out, ' ');
    // Must come before the trimming below, which would reduce "." and ".." to nothing.
    if (DotEntry dots = DotEntryOf(text, length); dots != DotEntry::None) {
        out.fields[0] = '.';
        if (dots == DotEntry::Parent)
            out.fields[1] = '.';
        return true;
    }
    while (length > 0 && (text[length - 1] == ' ' || text[length - 1] == '.'))
        --length;
    size_t dot = 0;
    while (dot < length && text[dot] != '.')
        ++dot;
    // No base is left for ".TXT", nor for a text of only blanks and dots.
    if (dot == 0)
        return false;
    if (!FormField(text, dot, wildcards, out.fields, 8))
        return false;
    if (dot == length)
        return true;
    const uint8_t* extension = text + dot + 1;
    size_t extensionLength = length - dot - 1;
    // A second dot is refused: "A.B.C" has the extension text "B.C".
    for (size_t i = 0; i < extensionLength; ++i)
        if (extension[i] == '.')
            return false;
    return FormField(extension, extensionLength, wildcards, out.fields + 8, 3);
}

// Strict counterpart of FormDosName: a name that is too long or ends in a dot or blank is refused
// instead of being cut. Wildcards and the dot entries are refused too.
bool IsValidShortName(const uint8_t* text, size_t length, DosName& out) {
    Fill(out, ' ');
    size_t dot = 0;
    while (dot < length && text[dot] != '.')
        ++dot;
    if (dot == 0 || dot > 8)
        return false;
    // A dot must be followed by one to three characters.
    if (dot < length && (length - dot - 1 == 0 || length - dot - 1 > 3))
        return false;
    for (size_t i = 0; i < length; ++i) {
        // Only the first dot is skipped; another one fails the character test.
        if (i == dot)
            continue;
        if (!IsDosNameCharacter(text[i]))
            return false;
        uint8_t c = DosCapital(text[i]);
        if (i < dot)
            out.fields[i] = c;
        else
            out.fields[8 + i - dot - 1] = c;
    }
    return true;
}

// Each field ends at its first blank. The longest result is 8 + 1 + 3 = 12 characters, which with
// the zero fills out exactly.
size_t DosNameText(const DosName& name, char (&out)[13]) {
    size_t n = 0;
    for (size_t i = 0; i < 8 && name.fields[i] != ' '; ++i)
        out[n++] = static_cast<char>(name.fields[i]);
    if (name.fields[8] != ' ') {
        out[n++] = '.';
        for (size_t i = 8; i < 11 && name.fields[i] != ' '; ++i)
            out[n++] = static_cast<char>(name.fields[i]);
    }
    out[n] = 0;
    return n;
}

// Looking for '?' is enough, since FormField has already turned each star into question marks.
bool HasWildcards(const DosName& pattern) {
    for (uint8_t c : pattern.fields)
        if (c == '?')
            return true;
    return false;
}

// A '?' also matches a padding blank, so the pattern from "*.*" fits names without an extension.
bool MatchesPattern(const DosName& pattern, const DosName& name) {
    for (size_t i = 0; i < 11; ++i)
        if (pattern.fields[i] != '?' && pattern.fields[i] != name.fields[i])
            return false;
    return true;
}

// Splits at the last dot and leaves out other dots and blanks: "a.b.tar.gz" gives base ABTAR and
// extension GZ.
AliasStem FormAliasStem(const uint8_t* text, size_t length) {
    AliasStem stem{};
    size_t start = 0;
    while (start < length && text[start] == '.')
        ++start;
    // Without a dot this stays at length, so the whole text is base and the extension loop does
    // not run.
    size_t lastDot = length;
    for (size_t i = start; i < length; ++i)
        if (text[i] == '.')
            lastDot = i;
    auto take = [](uint8_t c, uint8_t* into, uint8_t& count, uint8_t width) {
        if (c == '.' || c == ' ' || count >= width)
            return;
        // A character no short name can hold still takes a place, as '_': "a+b" becomes A_B.
        into[count++] = IsDosNameCharacter(c) ? DosCapital(c) : '_';
    };
    for (size_t i = start; i < lastDot; ++i)
        take(text[i], stem.base, stem.baseLength, 8);
    for (size_t i = lastDot + 1; i < length; ++i)
        take(text[i], stem.extension, stem.extensionLength, 3);
    return stem;
}

DosName FormAlias(const AliasStem& stem, uint32_t number) {
    const DecimalText digits = UnsignedDecimalTextOf(number);
    DosName name;
    Fill(name, ' ');
    // Room in the base for '~' and the number: LONGFILE with 1 keeps six characters and gives
    // LONGFI~1, with 12 five and LONGF~12. From seven digits on nothing of the stem is kept.
    size_t keep = digits.length < 7 ? 7u - digits.length : 0u;
    if (keep > 6)
        keep = 6;
    if (keep > stem.baseLength)
        keep = stem.baseLength;
    size_t n = 0;
    for (; n < keep; ++n)
        name.fields[n] = stem.base[n];
    name.fields[n++] = '~';
    // The bound at 8 keeps a longer number from running into the extension.
    for (uint8_t i = 0; i < digits.length && n < 8; ++i)
        name.fields[n++] = digits.characters[i];
    for (size_t i = 0; i < stem.extensionLength; ++i)
        name.fields[8 + i] = stem.extension[i];
    return name;
}

} // namespace msdos
