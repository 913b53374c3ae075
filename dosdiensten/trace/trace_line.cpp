/*
 * Builds one line of trace text by appending to a fixed buffer. Every byte goes through Put, which
 * alone advances the byte length and the character count, so the length limit holds for all the
 * formatters. The character count is what Column pads by, so glyphs that take several bytes still
 * line up. Each public method returns the line itself, so calls chain in the order the text is to
 * appear.
 */
#include "dosdiensten/trace/trace_line.h"

#include "dosdiensten/codepage/cp437.h"
#include "dosdiensten/pc.h"

namespace dostrace {

// A full buffer drops the byte silently. UTF-8 continuation bytes (80h to BFh) take room but do
// not count as characters: a two-byte glyph adds 2 to the length and 1 to the count.
void TraceLine::Put(char byte) {
    if (length_ == kCapacity)
        return;
    buffer_[length_++] = byte;
    if ((static_cast<uint8_t>(byte) & 0xC0) != 0x80)
        ++characters_;
}

TraceLine& TraceLine::Text(const char* text) {
    while (*text != 0)
        Put(*text++);
    return *this;
}

TraceLine& TraceLine::Text(const char* text, size_t length) {
    for (size_t i = 0; i < length; ++i)
        Put(text[i]);
    return *this;
}

TraceLine& TraceLine::Character(char character) {
    Put(character);
    return *this;
}

TraceLine& TraceLine::Decimal(int64_t value) {
    if (value < 0)
        Put('-');
    // Negated as unsigned, because the lowest int64_t has no positive counterpart.
    uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    char digits[20];
    int count = 0;
    // Digits come out lowest first and are written back in reverse; the test at the end lets 0
    // give one digit.
    do {
        digits[count++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    while (count > 0)
        Put(digits[--count]);
    return *this;
}

TraceLine& TraceLine::Hex(uint32_t value, int digits) {
    int count = 1;
    // Counts the digits needed: 4301h with digits = 2 still gives four. Testing count < 8 first
    // keeps the shift below 32 bits.
    while (count < 8 && (value >> (4 * count)) != 0)
        ++count;
    if (count < digits)
        count = digits;
    for (int shift = 4 * (count - 1); shift >= 0; shift -= 4)
        Put("0123456789ABCDEF"[(value >> shift) & 0xF]);
    Put('h');
    return *this;
}

TraceLine& TraceLine::Dos(const uint8_t* text, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        const uint8_t code = text[i];
        // A backslash passes unchanged here, unlike in HostText, so DOS paths stay readable.
        if (code < pc::kFirstPrintable || code == pc::kDelete) {
            Text("\\x");
            Put("0123456789ABCDEF"[code >> 4]);
            Put("0123456789ABCDEF"[code & 0xF]);
        } else if (code >= 0x80) {
            char utf8[4];
            Text(utf8, codepage::EncodeUtf8(codepage::Cp437Glyph(code), utf8));
        } else {
            Put(static_cast<char>(code));
        }
    }
    return *this;
}

namespace {

void PutEscaped(TraceLine& into, uint8_t byte) {
    into.Text("\\x").Character("0123456789ABCDEF"[byte >> 4]).Character("0123456789ABCDEF"[byte & 0xF]);
}

// The length of the UTF-8 sequence of a printable character at text (none of C0, DEL or C1), 0 for
// any other byte.
size_t PrintableSequence(const uint8_t* text, size_t length) {
    // Reads the first byte unchecked, so length must be at least 1.
    const uint8_t first = text[0];
    if (first >= pc::kFirstPrintable && first < pc::kDelete)
        return first == '\\' || first == '"' ? 0 : 1;
    size_t size = first >= 0xC2 && first <= 0xDF ? 2 : first >= 0xE0 && first <= 0xEF ? 3
                : first >= 0xF0 && first <= 0xF4 ? 4 : 0;
    if (size == 0 || size > length)
        return 0;
    // Keeps the lead byte's payload: 1Fh, 0Fh or 07h for sizes 2, 3 and 4.
    uint32_t code = first & (0x7F >> size);
    for (size_t i = 1; i < size; ++i) {
        if ((text[i] & 0xC0) != 0x80)
            return 0;
        code = code << 6 | (text[i] & 0x3F);
    }
    const uint32_t smallest[5] = {0, 0, 0x80, 0x800, 0x10000};
    // Refuses overlong forms, surrogates, C1 controls and the Unicode line and paragraph
    // separators: C2h 85h decodes to 85h, below A0h.
    if (code < smallest[size] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF) || code < 0xA0 ||
        code == 0x2028 || code == 0x2029)
        return 0;
    return size;
}

} // namespace

TraceLine& TraceLine::HostText(const char* text, size_t length) {
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(text);
    for (size_t at = 0; at < length;) {
        const size_t size = PrintableSequence(bytes + at, length - at);
        if (size == 0) {
            PutEscaped(*this, bytes[at]);
            // Only one byte is skipped, so a valid character right after a broken sequence is
            // still shown.
            ++at;
            continue;
        }
        for (size_t i = 0; i < size; ++i)
            Put(text[at + i]);
        at += size;
    }
    return *this;
}

TraceLine& TraceLine::HostText(const char* text) {
    size_t length = 0;
    while (text[length] != 0)
        ++length;
    return HostText(text, length);
}

TraceLine& TraceLine::Octal(uint32_t value) {
    char digits[12];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + (value & 7));
        value >>= 3;
    } while (value != 0);
    while (count > 0)
        Put(digits[--count]);
    return *this;
}

TraceLine& TraceLine::Dos(const char* text) {
    size_t length = 0;
    while (text[length] != 0)
        ++length;
    return Dos(reinterpret_cast<const uint8_t*>(text), length);
}

TraceLine& TraceLine::Quoted(const uint8_t* text, size_t length) {
    Put('"');
    Dos(text, length);
    Put('"');
    return *this;
}

TraceLine& TraceLine::Quoted(const char* text) {
    Put('"');
    Dos(text);
    Put('"');
    return *this;
}

TraceLine& TraceLine::Append(const TraceLine& other) {
    for (size_t i = 0; i < other.length_; ++i)
        Put(other.buffer_[i]);
    return *this;
}

TraceLine& TraceLine::Column(size_t column) {
    // With "abc", Column(8) adds five blanks and Column(3) one, keeping fields apart; an empty
    // line gets none for column 0.
    if (characters_ >= column) {
        if (length_ > 0)
            Put(' ');
        return *this;
    }
    while (characters_ < column)
        Put(' ');
    return *this;
}

} // namespace dostrace
