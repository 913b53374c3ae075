/*
 * Splits a command tail at blanks and tabs; each request scans from the start, so nothing is kept
 * between calls.
 */
#include "dosdiensten/command_tail.h"

namespace {

bool IsSeparator(uint8_t c) {
    return c == ' ' || c == '\t';
}

} // namespace

bool FindArgument(const uint8_t* tail, uint8_t length, uint16_t number, ArgumentPlace& place) {
    uint16_t seen = 0;
    for (uint8_t i = 0; i < length;) {
        if (IsSeparator(tail[i])) {
            ++i;
            continue;
        }
        const uint8_t start = i;
        while (i < length && !IsSeparator(tail[i]))
            ++i;
        // In "a", two blanks, "bc", argument 2 has start 3 and length 2; number 0 never matches,
        // as seen is at least 1 here.
        if (++seen == number) {
            place = {start, static_cast<uint8_t>(i - start)};
            return true;
        }
    }
    return false;
}

uint8_t CountArguments(const uint8_t* tail, uint8_t length) {
    ArgumentPlace place;
    uint8_t count = 0;
    while (FindArgument(tail, length, static_cast<uint16_t>(count + 1), place))
        ++count;
    return count;
}
