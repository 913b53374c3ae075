#pragma once

// Interrupt vectors read and set through MS-DOS functions 35h and 25h.

#include <stdint.h>

namespace dos {

struct FarPointer {
    uint16_t offset;
    uint16_t segment;
};

FarPointer GetVector(uint8_t number);
void SetVector(uint8_t number, FarPointer handler);
// A handler of this program: its offset in the program's own segment.
void SetVector(uint8_t number, void (*handler)());

// A vector saved at start and put back at the end; restoring one that was never saved does nothing.
struct SavedVector {
    FarPointer previous;
    bool saved;

    void Take(uint8_t number, void (*handler)()) {
        previous = GetVector(number);
        saved = true;
        SetVector(number, handler);
    }
    void PutBack(uint8_t number) {
        if (saved)
            SetVector(number, previous);
        saved = false;
    }
};

} // namespace dos
