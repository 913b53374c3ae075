#pragma once

// Failing a call on purpose: the rules that a watcher's start applies (call_watch.h), so that a
// call answers with a DOS error, or moves fewer bytes than asked with no error, as if the
// operating system had answered so. The rules are given as text, the same on every platform
// (DOSDIENSTEN_FAIL on Linux, the page's fail control):
//     3Dh:5          the next 3Dh fails with error 5 (AccessDenied)
//     3Dh#2:5        the second 3Dh from now fails with 5
//     3Ch#*:4        every 3Ch fails with 4 (TooManyOpenFiles)
//     *:150          the next call that can fail (from 39h), whichever it is, fails with 150
//     40h:short      the next 40h writes nothing and answers 0 bytes, no error (a full disk)
//     40h#2:short=10 the second 40h writes its first 10 bytes at most and answers so
//     3Dh:5,40h:short  several rules (at most kMaxFailRules), each counting its own calls
// The function in hexadecimal with or without its "h", one from 39h on; the error in decimal:
// MS-DOS's own (1 to 99) or a critical error (150 to 162); "short" only for 3Fh and 40h.

#include <stdint.h>

#include "dosdiensten/trace/call_watch.h"

namespace dostrace {

struct FailRule {
    static constexpr uint16_t kAnyFunction = 0xFFFF;
    static constexpr uint16_t kEveryCall = 0;
    uint16_t function = 0; // 0: no rule
    uint16_t ordinal = 1;  // the how-manieth matching call from now, 1 the next; kEveryCall: each
    uint16_t error = 0;    // the error; 0 for a short transfer
    uint16_t shortCount = 0; // with no error: the bytes that move at most

    bool Active() const { return function != 0; }
};

constexpr int kMaxFailRules = 8;

// The one rule in the text, or false (and no rule) for text that is none; *why then says what is
// wrong with it, in a few words.
bool ParseFailRule(const char* text, FailRule& rule, const char** why = nullptr);

// Rules applied: Decide at each call's start gives what to answer, no injection for none. A rule
// for one call is spent once it has acted; the first rule that takes a call acts on it.
class CallFailer {
  public:
    // The one rule, in place of all; an inactive rule takes them away.
    void Set(const FailRule& rule) {
        count_ = 0;
        Add(rule);
    }
    // One more rule; false when there is no room.
    bool Add(const FailRule& rule);
    // The rules of a list separated by commas, in place of all; false (and none) for text that is
    // no such list, *why then saying what is wrong.
    bool SetAll(const char* text, const char** why = nullptr);
    bool Active() const;
    const FailRule& Rule(int index = 0) const { return rules_[index].rule; }
    int Count() const { return count_; }

    msdos::CallAnswer Decide(uint16_t function);

  private:
    struct Kept {
        FailRule rule;
        uint16_t seen = 0;
    };
    Kept rules_[kMaxFailRules]{};
    int count_ = 0;
};

// Whether the rules may name the function: it can fail, with an error number in AX.
bool CanFailOnPurpose(uint16_t function);

} // namespace dostrace
