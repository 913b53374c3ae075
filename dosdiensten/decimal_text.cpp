/*
 * Makes decimal text from 32-bit numbers and computes the blanks that right-align it; signed and
 * unsigned values share one digit routine.
 */
#include "dosdiensten/decimal_text.h"

namespace {

[[gnu::always_inline]] inline DecimalText DigitsAfterSign(uint32_t magnitude, bool negative) {
    uint8_t reversed[10];
    uint8_t digits = 0;
    // The body runs at least once, so 0 yields "0". The digits come out last first: 120 is stored
    // as 0, 2, 1 and copied backwards.
    do {
        reversed[digits++] = static_cast<uint8_t>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);

    DecimalText text{};
    if (negative)
        text.characters[text.length++] = '-';
    while (digits > 0)
        text.characters[text.length++] = reversed[--digits];
    return text;
}

} // namespace

DecimalText DecimalTextOf(int32_t value) {
    // The magnitude as unsigned, so that the most negative value has one too.
    uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    return DigitsAfterSign(magnitude, value < 0);
}

DecimalText UnsignedDecimalTextOf(uint32_t value) {
    return DigitsAfterSign(value, false);
}

uint16_t LeadingBlanks(uint16_t length, int16_t width) {
    // Compared as signed 32-bit values, so a negative width gives 0.
    return width > static_cast<int32_t>(length) ? static_cast<uint16_t>(width - length) : 0;
}
