// UTF-8 text to code page 437 bytes and back.
#include "dosdiensten/host/codepage/cp437_text.h"

#include "dosdiensten/codepage/cp437.h"

namespace host {

// Needs i < length, since the lead byte is read unchecked. A failure also leaves i at least one
// byte further on, so a caller's loop always ends.
long DecodeUtf8(const char* text, size_t length, size_t& i) {
    uint8_t lead = static_cast<uint8_t>(text[i++]);
    if (lead < 0x80)
        return lead;
    int more;
    long codePoint;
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
        // The offending byte is not consumed: C3 41 gives -1 with i at the 41, which is then read
        // as "A".
        if (i >= length || (static_cast<uint8_t>(text[i]) & 0xC0) != 0x80)
            return -1;
        // Each continuation byte adds six bits: C3 A9 gives 3 << 6 | 29h = E9h.
        codePoint = (codePoint << 6) | (static_cast<uint8_t>(text[i++]) & 0x3F);
    }
    // Indexed by the count of continuation bytes; a smaller value is an overlong form, as C0 80,
    // which would decode to 0.
    static constexpr long smallest[] = {0, 0x80, 0x800, 0x10000};
    if (codePoint < smallest[more] || codePoint > 0x10FFFF)
        return -1;
    return codePoint;
}

bool ToCp437(const char* hostName, size_t length, uint8_t* out, size_t& outLength) {
    bool representable = true;
    outLength = 0;
    for (size_t i = 0; i < length;) {
        if (static_cast<uint8_t>(hostName[i]) < 0x80) {
            out[outLength++] = static_cast<uint8_t>(hostName[i++]);
            continue;
        }
        long codePoint = DecodeUtf8(hostName, length, i);
        // A malformed sequence and a character without a code both end as -1, and so as one "_".
        int code = codePoint < 0 ? -1 : codepage::Cp437FromUnicode(static_cast<uint32_t>(codePoint));
        if (code < 0) {
            representable = false;
            code = '_';
        }
        // Each pass reads at least one byte and writes exactly one, so the output never outgrows
        // the input.
        out[outLength++] = static_cast<uint8_t>(code);
    }
    return representable;
}

bool HostNameToCp437(const std::string& hostName, std::string& cp437) {
    // The input's size is the upper bound; the second resize cuts the string to the bytes written.
    cp437.resize(hostName.size());
    size_t length;
    bool representable =
        ToCp437(hostName.data(), hostName.size(), reinterpret_cast<uint8_t*>(cp437.data()), length);
    cp437.resize(length);
    return representable;
}

std::string Cp437ToHostName(const uint8_t* text, size_t length) {
    std::string out;
    for (size_t i = 0; i < length; ++i) {
        // Bytes below 80h, control codes too, pass unchanged without a glyph lookup.
        if (text[i] < 0x80) {
            out.push_back(static_cast<char>(text[i]));
            continue;
        }
        char bytes[4];
        size_t n = codepage::EncodeUtf8(codepage::Cp437Glyph(text[i]), bytes);
        out.append(bytes, n);
    }
    return out;
}

} // namespace host
