#pragma once

// The decimal text of a number and the blanks that right-align a text in a field.

#include <stdint.h>

struct DecimalText {
    uint8_t characters[11]; // "-2147483648" is the longest
    uint8_t length;
};

DecimalText DecimalTextOf(int32_t value);
DecimalText UnsignedDecimalTextOf(uint32_t value);
// Blanks before a text of this length in a field of this width; none for a width at or below it.
uint16_t LeadingBlanks(uint16_t length, int16_t width);
