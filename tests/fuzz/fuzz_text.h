/*
 * Turns raw bytes into quoted ASCII with hex escapes, so that different inputs never print alike.
 */
#pragma once

// Byte strings of the drivers, printable in a failure message.

#include <stddef.h>
#include <stdint.h>

#include <string>

inline std::string Printable(const void* data, size_t length) {
    static const char hex[] = "0123456789ABCDEF";
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    std::string out = "\"";
    for (size_t i = 0; i < length; ++i) {
        // The quote and backslash are escaped too, or escapes would be ambiguous: 41h 22h gives
        // "A\x22".
        if (bytes[i] >= 0x20 && bytes[i] < 0x7F && bytes[i] != '\\' && bytes[i] != '"') {
            out += static_cast<char>(bytes[i]);
        } else {
            out += "\\x";
            out += hex[bytes[i] >> 4];
            out += hex[bytes[i] & 15];
        }
    }
    return out + "\"";
}

// Goes by size(), so a NUL inside shows as \x00 and ends nothing.
inline std::string Printable(const std::string& text) {
    return Printable(text.data(), text.size());
}
