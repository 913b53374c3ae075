/*
 * Turns the text of failure rules into FailRule values and decides at a call whether one of them
 * answers it. ParseOne reads one rule and stops behind it; ParseFailRule then demands the end of
 * the text, while SetAll goes on after a comma and keeps either the whole list or nothing.
 * CallFailer stores the rules in order with a count of the calls each has seen, and Decide takes
 * the first that is due. A rule for a single call is blanked once used but keeps its slot until
 * the rules are replaced.
 */
#include "dosdiensten/trace/call_failure.h"

#include "dosdiensten/dos_numbers.h"
#include "dosdiensten/dos_registers.h"

namespace dostrace {
namespace {

// The highest of MS-DOS's own error numbers a rule may give; the services' own start at 100.
constexpr uint32_t kLastDosError = 99;

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    // Folds small letters to capitals. The digits are tested before this, because clearing the bit
    // would change them too.
    c = static_cast<char>(c & ~msdos::kLowerCaseBit);
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Decimal digits; false for none or a value over the limit.
bool Decimal(const char*& at, uint32_t limit, uint32_t& value) {
    value = 0;
    const char* start = at;
    while (*at >= '0' && *at <= '9') {
        value = value * 10 + static_cast<uint32_t>(*at - '0');
        // Checked after each digit, so the value cannot overflow: with the limit 65535 it reaches
        // at most 655359 before it is refused.
        if (value > limit)
            return false;
        ++at;
    }
    return at != start;
}

bool Transfers(uint16_t function) {
    return function == msdos::kReadHandle || function == msdos::kWriteHandle;
}

// Moves at only when the whole word matches, so the caller can try another reading from the same
// place. The text's final zero matches no letter, which keeps the comparison inside the text.
bool Follows(const char*& at, const char* word) {
    const char* from = at;
    for (; *word != 0; ++word, ++from)
        if ((*from | msdos::kLowerCaseBit) != *word) // word in small letters, the text in either case
            return false;
    at = from;
    return true;
}

// One rule from at up to a comma or the end; at is left there.
const char* ParseOne(const char*& at, FailRule& parsed) {
    if (*at == '*') {
        parsed.function = FailRule::kAnyFunction;
        ++at;
    } else {
        uint32_t function = 0;
        // Digits are counted so that a fifth is refused before it is added, and the value fits 16
        // bits. For 3Dh the steps are 3, then 3 * 16 + 13 = 61; the h is no digit and ends the
        // loop.
        int digits = 0;
        for (int digit; (digit = HexDigit(*at)) >= 0; ++at, ++digits)
            if (digits == 4)
                return "a function has at most 4 hexadecimal digits";
            else
                function = function * 16 + static_cast<uint32_t>(digit);
        if (digits == 0)
            return "a rule begins with a function in hexadecimal (3Dh) or *";
        if (*at == 'h' || *at == 'H')
            ++at;
        if (!CanFailOnPurpose(static_cast<uint16_t>(function)))
            return "that function cannot fail with an error number (those from 39h can)";
        parsed.function = static_cast<uint16_t>(function);
    }
    if (*at == '#') {
        ++at;
        // A typed 0 is refused because 0 is kEveryCall; that meaning is reached only through the
        // asterisk.
        uint32_t ordinal = 0;
        if (*at == '*') {
            ++at;
            parsed.ordinal = FailRule::kEveryCall;
        } else if (!Decimal(at, 65535, ordinal) || ordinal == 0) {
            return "after # comes the call's number (1 to 65535) or * for every call";
        } else {
            parsed.ordinal = static_cast<uint16_t>(ordinal);
        }
    }
    if (*at != ':')
        return "the function (and #N) is followed by : and what the call answers";
    ++at;
    if (Follows(at, "short")) {
        // This also refuses *:short, since kAnyFunction is neither of the two.
        if (parsed.function != msdos::kReadHandle && parsed.function != msdos::kWriteHandle)
            return "only 3Fh and 40h can come back short";
        // Without a count, shortCount keeps its 0 and no bytes move.
        if (*at == '=') {
            ++at;
            uint32_t count = 0;
            if (!Decimal(at, 65535, count))
                return "after short= comes the number of bytes that move (0 to 65535)";
            parsed.shortCount = static_cast<uint16_t>(count);
        }
        return nullptr;
    }
    uint32_t error = 0;
    if (!Decimal(at, 255, error) || error == 0 ||
        (error > kLastDosError && (error < msdos::kFirstCriticalError || error > msdos::kHardwareFailure)))
        return "the answer is an error (1 to 99, or 150 to 162) or short";
    parsed.error = static_cast<uint16_t>(error);
    return nullptr;
}

} // namespace

// A function that is not in the register table counts as one that cannot fail.
bool CanFailOnPurpose(uint16_t function) {
    for (const msdos::FunctionRegisters& registers : msdos::kFunctionRegisters)
        if (registers.function == function)
            return registers.carry;
    return false;
}

bool ParseFailRule(const char* text, FailRule& rule, const char** why) {
    // The caller's rule is blanked first and filled only after the whole text has passed, so a
    // half-read rule does not get out.
    rule = FailRule{};
    FailRule parsed;
    const char* at = text;
    const char* wrong = ParseOne(at, parsed);
    if (wrong == nullptr && *at != 0)
        wrong = "the rule goes on after what the call answers";
    if (why != nullptr)
        *why = wrong;
    if (wrong != nullptr)
        return false;
    rule = parsed;
    return true;
}

// An inactive rule is accepted without taking a slot, which is how Set with such a rule removes
// them all.
bool CallFailer::Add(const FailRule& rule) {
    if (!rule.Active())
        return true;
    if (count_ == kMaxFailRules)
        return false;
    rules_[count_++] = Kept{rule, 0};
    return true;
}

bool CallFailer::SetAll(const char* text, const char** why) {
    count_ = 0;
    const char* wrong = nullptr;
    const char* at = text;
    while (wrong == nullptr) {
        // A fresh rule for each round, because ParseOne writes only the parts it finds and relies
        // on the defaults, such as ordinal 1, for the others.
        FailRule rule;
        wrong = ParseOne(at, rule);
        if (wrong == nullptr && *at != 0 && *at != ',')
            wrong = "a rule goes on after what the call answers (rules are separated by commas)";
        if (wrong == nullptr && !Add(rule))
            wrong = "more than 8 rules";
        if (wrong != nullptr || *at == 0)
            break;
        // Steps over the comma. Another rule must follow: "3Dh:5," is refused, as is an empty
        // text.
        ++at;
    }
    if (why != nullptr)
        *why = wrong;
    // Also drops the rules already added before the wrong one.
    if (wrong != nullptr)
        count_ = 0;
    return wrong == nullptr;
}

// The count alone does not tell, since spent rules still lie in their slots.
bool CallFailer::Active() const {
    for (int i = 0; i < count_; ++i)
        if (rules_[i].rule.Active())
            return true;
    return false;
}

msdos::CallAnswer CallFailer::Decide(uint16_t function) {
    for (int i = 0; i < count_; ++i) {
        Kept& kept = rules_[i];
        const FailRule& rule = kept.rule;
        if (!rule.Active())
            continue;
        // An asterisk rule with an error takes a function that can fail; one for a short transfer
        // takes only reads and writes.
        const bool matches = rule.function == FailRule::kAnyFunction
                                 ? CanFailOnPurpose(function) && (rule.error != 0 || Transfers(function))
                                 : rule.function == function;
        if (!matches)
            continue;
        // Counts only calls that match and that no earlier rule has answered. With #2 the first
        // call makes seen 1 and passes, the second makes it 2 and is answered. In "3Dh:5,3Dh:4"
        // the first 3Dh gets 5 and the next gets 4.
        if (rule.ordinal != FailRule::kEveryCall && ++kept.seen < rule.ordinal)
            continue;
        msdos::CallAnswer answer;
        if (rule.error != 0)
            answer.error = rule.error;
        else
            answer.shortCount = rule.shortCount;
        // Done after the answer is filled, because rule refers to kept.rule and is blanked with
        // it.
        if (rule.ordinal != FailRule::kEveryCall)
            kept.rule = FailRule{};
        return answer;
    }
    return {};
}

} // namespace dostrace
