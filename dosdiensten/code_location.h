#pragma once

// A code address of the program, as the stop message shows it: segment and offset.

#include <stdint.h>

struct CodeLocation {
    uint16_t segment;
    uint16_t offset;
};
