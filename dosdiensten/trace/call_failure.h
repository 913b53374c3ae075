#pragma once

// Failing a call on purpose: the rule that a watcher's start applies (call_watch.h), so that a
// call answers with a DOS error as if the operating system had answered so. One rule is given as
// text, the same on every platform:
//     3Dh:5       the next 3Dh fails with error 5
//     3Dh#2:5     the second 3Dh from now fails with 5
//     *:150       the next call that can fail (from 39h), whichever it is, fails with 150
// The function in hexadecimal with or without its "h", the error in decimal (1 to 255).

#include <stdint.h>

namespace dostrace {

struct FailRule {
    static constexpr uint16_t kAnyFunction = 0xFFFF;
    uint16_t function = 0; // 0: no rule
    uint16_t ordinal = 1;  // the how-manieth matching call from now, 1 the next
    uint16_t error = 0;

    bool Active() const { return function != 0; }
};

// The rule in the text, or false (and no rule) for text that is none.
bool ParseFailRule(const char* text, FailRule& rule);

// A rule applied: Decide at each call's start gives the error to fail it with, kNoError (0) for
// none; the rule is spent once it has failed its call.
class CallFailer {
  public:
    void Set(const FailRule& rule) {
        rule_ = rule;
        seen_ = 0;
    }
    const FailRule& Rule() const { return rule_; }
    uint16_t Decide(uint16_t function);

  private:
    FailRule rule_{};
    uint16_t seen_ = 0;
};

} // namespace dostrace
