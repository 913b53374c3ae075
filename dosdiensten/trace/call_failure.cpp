#include "dosdiensten/trace/call_failure.h"

#include "dosdiensten/dos_numbers.h"
#include "dosdiensten/dos_registers.h"

namespace dostrace {
namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    c = static_cast<char>(c & ~0x20);
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Decimal digits up to a stop character; false for none or a value over the limit.
bool Decimal(const char*& at, uint32_t limit, uint32_t& value) {
    value = 0;
    const char* start = at;
    while (*at >= '0' && *at <= '9') {
        value = value * 10 + static_cast<uint32_t>(*at - '0');
        if (value > limit)
            return false;
        ++at;
    }
    return at != start;
}

bool CanFail(uint16_t function) {
    for (const msdos::FunctionRegisters& registers : msdos::kFunctionRegisters)
        if (registers.function == function)
            return registers.carry;
    return false;
}

} // namespace

bool ParseFailRule(const char* text, FailRule& rule) {
    rule = FailRule{};
    FailRule parsed;
    const char* at = text;
    if (*at == '*') {
        parsed.function = FailRule::kAnyFunction;
        ++at;
    } else {
        uint32_t function = 0;
        int digits = 0;
        for (int digit; (digit = HexDigit(*at)) >= 0 && digits < 4; ++at, ++digits)
            function = function * 16 + static_cast<uint32_t>(digit);
        if (digits == 0)
            return false;
        if (*at == 'h' || *at == 'H')
            ++at;
        if (!CanFail(static_cast<uint16_t>(function)))
            return false;
        parsed.function = static_cast<uint16_t>(function);
    }
    if (*at == '#') {
        ++at;
        uint32_t ordinal = 0;
        if (!Decimal(at, 65535, ordinal) || ordinal == 0)
            return false;
        parsed.ordinal = static_cast<uint16_t>(ordinal);
    }
    if (*at++ != ':')
        return false;
    uint32_t error = 0;
    if (!Decimal(at, 255, error) || error == 0 || *at != 0)
        return false;
    parsed.error = static_cast<uint16_t>(error);
    rule = parsed;
    return true;
}

uint16_t CallFailer::Decide(uint16_t function) {
    if (!rule_.Active())
        return msdos::kNoError;
    if (rule_.function == FailRule::kAnyFunction ? !CanFail(function) : rule_.function != function)
        return msdos::kNoError;
    if (++seen_ < rule_.ordinal)
        return msdos::kNoError;
    const uint16_t error = rule_.error;
    Set(FailRule{});
    return error;
}

} // namespace dostrace
