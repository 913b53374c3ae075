#pragma once

// A code address of the program, as the stop message shows it: segment and offset.

#include <stdint.h>

struct CodeLocation {
    uint16_t segment;
    uint16_t offset;
};

// The return address of the routine this stands in, for LocationOf; a WebAssembly module has no
// code addresses to give (its platform tells the location by other means).
#if defined(__wasm__)
#define DOSDIENSTEN_RETURN_ADDRESS() static_cast<const void*>(nullptr)
#else
#define DOSDIENSTEN_RETURN_ADDRESS() __builtin_return_address(0)
#endif
