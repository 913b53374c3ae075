#pragma once

// The arguments of a command tail as DOS programs split it: runs of characters between blanks and
// tabs, no quoting (pure).

#include <stdint.h>

struct ArgumentPlace {
    uint8_t start;
    uint8_t length;
};

// The number of arguments in the tail.
uint8_t CountArguments(const uint8_t* tail, uint8_t length);
// The place of argument `number` (1 the first); false where the tail has fewer.
bool FindArgument(const uint8_t* tail, uint8_t length, uint16_t number, ArgumentPlace& place);
