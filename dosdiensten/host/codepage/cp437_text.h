#pragma once

// UTF-8 text, as host names and arguments are, and code page 437 bytes, as DOS keeps them.

#include <stddef.h>
#include <stdint.h>

#include <string>

namespace host {

// The code point of the UTF-8 sequence at text[i], i moved past it; -1 for a sequence that is not
// well formed (too short, overlong, beyond U+10FFFF).
long DecodeUtf8(const char* text, size_t length, size_t& i);

// Code page 437 bytes of UTF-8 text into out (room for length bytes), their number in outLength;
// false when some character has no code ("_" stands for it).
bool ToCp437(const char* hostName, size_t length, uint8_t* out, size_t& outLength);
// The same into a string.
bool HostNameToCp437(const std::string& hostName, std::string& cp437);
// The UTF-8 host name of code page 437 bytes.
std::string Cp437ToHostName(const uint8_t* text, size_t length);

} // namespace host
