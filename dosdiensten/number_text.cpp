#include "dosdiensten/console.h"
#include "dosdiensten/decimal_text.h"

void NumberToText(int32_t value, int16_t width, BoundedStringRef destination) {
    const DecimalText text = DecimalTextOf(value);
    const uint8_t maximum = destination.Maximum();
    const uint8_t kept = text.length < maximum ? text.length : maximum;
    int16_t field = width < maximum ? width : maximum;
    if (field < kept)
        field = kept;

    destination.Clear();
    for (int16_t blank = kept; blank < field; ++blank)
        destination.Append(' ');
    destination.Append(TextView(text.characters, kept));
}
