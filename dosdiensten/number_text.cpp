// ParseNumber: a whole number's decimal text back to its value (pure; no error state touched).
#include "dosdiensten/console.h"
#include "dosdiensten/dos_numbers.h"

uint16_t ParseNumber(TextView text, int32_t& value) {
    value = 0;
    uint16_t i = 0;
    while (i < text.length && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < text.length && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    // The magnitude within 32 bits: 2147483648 only after a minus.
    const uint32_t limit = negative ? 0x80000000u : 0x7FFFFFFFu;
    uint32_t magnitude = 0;
    uint16_t digits = 0;
    for (; i < text.length && text[i] >= '0' && text[i] <= '9'; ++i, ++digits) {
        const uint32_t digit = text[i] - '0';
        if (magnitude > (limit - digit) / 10)
            return msdos::kInvalidNumber;
        magnitude = magnitude * 10 + digit;
    }
    while (i < text.length && text[i] == ' ')
        ++i;
    if (digits == 0 || i != text.length)
        return msdos::kInvalidNumber;
    value = negative ? static_cast<int32_t>(0u - magnitude) : static_cast<int32_t>(magnitude);
    return msdos::kNoError;
}
