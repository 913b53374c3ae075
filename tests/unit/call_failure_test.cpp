// The rules that fail calls on purpose: the text read or refused with its reason, and which call of
// a run each rule acts on.

#include "dosdiensten/dos_numbers.h"
#include "dosdiensten/trace/call_failure.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>
#include "support/test_names.h"

using dostrace::CallFailer;
using dostrace::FailRule;

namespace {

struct GoodRule {
    const char* text;
    uint16_t function, ordinal, error;
    uint16_t shortCount;
};

std::string CaseName(const GoodRule& rule) {
    return rule.text;
}
TEST_CASE_NAMES(GoodRule)

class FailRuleRead : public testing::TestWithParam<GoodRule> {};

TEST_P(FailRuleRead, IntoItsParts) {
    const GoodRule& c = GetParam();
    FailRule rule;
    const char* why = "unset";
    ASSERT_TRUE(dostrace::ParseFailRule(c.text, rule, &why)) << c.text << ": " << why;
    EXPECT_EQ(why, nullptr);
    EXPECT_EQ(rule.function, c.function);
    EXPECT_EQ(rule.ordinal, c.ordinal);
    EXPECT_EQ(rule.error, c.error);
    EXPECT_EQ(rule.shortCount, c.shortCount);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, FailRuleRead,
    testing::Values(GoodRule{"3Dh:5", 0x3D, 1, 5, 0}, GoodRule{"3d:5", 0x3D, 1, 5, 0},
                    GoodRule{"3DH#2:4", 0x3D, 2, 4, 0}, GoodRule{"3Ch#*:4", 0x3C, FailRule::kEveryCall, 4, 0},
                    GoodRule{"4300h:2", 0x4300, 1, 2, 0}, GoodRule{"*:150", FailRule::kAnyFunction, 1, 150, 0},
                    GoodRule{"40h:162", 0x40, 1, 162, 0}, GoodRule{"40h#2:short", 0x40, 2, 0, 0},
                    GoodRule{"40h:SHORT=10", 0x40, 1, 0, 10}, GoodRule{"3Fh:short=65535", 0x3F, 1, 0, 65535},
                    GoodRule{"3Dh:99", 0x3D, 1, 99, 0}));

class FailRuleRefused : public testing::TestWithParam<const char*> {};

// Each with a reason, and no rule left behind.
TEST_P(FailRuleRefused, WithAReason) {
    FailRule rule;
    rule.function = 0x3D;
    const char* why = nullptr;
    EXPECT_FALSE(dostrace::ParseFailRule(GetParam(), rule, &why)) << GetParam();
    EXPECT_FALSE(rule.Active());
    ASSERT_NE(why, nullptr);
    EXPECT_GT(std::string(why).size(), 10u);
}

INSTANTIATE_TEST_SUITE_P(Texts, FailRuleRefused,
                         testing::Values("", "3Dh", "3Dh:", "3Dh5", ":5", "h:5", "3Dh:0", "3Dh:100", "3Dh:149",
                                         "3Dh:163", "3Dh:256", "3Dh:-5", "3Dh:5x", "3Dh:5 ", "3Dh#0:5",
                                         "3Dh#:5", "3Dh#65536:5", "3Dh#2#3:5", "30h:5", "4Ch:5", "06h:5",
                                         "36h:5", "12345:5", "3Dh:short", "*:short", "40h:short=",
                                         "40h:short=65536", "40h:shorter", "40h:short=1,", "3Dh:5,40h:short"));

// The calls of a run, as function numbers, and what the failer answered each: "-" for none, the
// error, or "s" and the count.
std::string Answers(CallFailer& failer, const std::vector<uint16_t>& calls) {
    std::string answers;
    for (uint16_t function : calls) {
        const msdos::CallAnswer answer = failer.Decide(function);
        if (!answers.empty())
            answers += ' ';
        if (answer.error != msdos::kNoError)
            answers += std::to_string(answer.error);
        else if (answer.shortCount >= 0)
            answers += "s" + std::to_string(answer.shortCount);
        else
            answers += '-';
    }
    return answers;
}

struct RunCase {
    const char* rules;
    std::vector<uint16_t> calls;
    const char* answers;
};

std::string CaseName(const RunCase& run) {
    return run.rules;
}
TEST_CASE_NAMES(RunCase)

class FailRulesActing : public testing::TestWithParam<RunCase> {};

TEST_P(FailRulesActing, OnTheCallsTheyName) {
    const RunCase& c = GetParam();
    CallFailer failer;
    const char* why = nullptr;
    ASSERT_TRUE(failer.SetAll(c.rules, &why)) << why;
    EXPECT_TRUE(failer.Active());
    EXPECT_EQ(Answers(failer, c.calls), c.answers) << c.rules;
}

INSTANTIATE_TEST_SUITE_P(
    Runs, FailRulesActing,
    testing::Values(
        // The next call of the function only, then spent.
        RunCase{"3Dh:5", {0x30, 0x3C, 0x3D, 0x3D}, "- - 5 -"},
        // The second from now; the others of the function go on.
        RunCase{"40h#2:short", {0x40, 0x3F, 0x40, 0x40}, "- - s0 -"},
        RunCase{"40h:short=10", {0x40, 0x40}, "s10 -"},
        // Every call of the function.
        RunCase{"3Ch#*:4", {0x3C, 0x3D, 0x3C, 0x3C}, "4 - 4 4"},
        // Any function that can fail: not those before 39h, nor 4Ch.
        RunCase{"*:152", {0x06, 0x19, 0x2A, 0x36, 0x4E}, "- - - - 152"},
        RunCase{"*#2:5", {0x3D, 0x30, 0x3F}, "- - 5"},
        // Several rules, each counting its own calls; the first that takes a call acts.
        RunCase{"3Dh#2:5,3Fh:short", {0x3D, 0x3F, 0x3F, 0x3D, 0x3D}, "- s0 - 5 -"},
        RunCase{"3Dh:5,3Dh:4", {0x3D, 0x3D, 0x3D}, "5 4 -"},
        RunCase{"4300h:2,4301h:5", {0x4301, 0x4300}, "5 2"}));

TEST(CallFailer, RefusesAListWithABadRuleAndKeepsNone) {
    CallFailer failer;
    ASSERT_TRUE(failer.SetAll("3Dh:5"));
    const char* why = nullptr;
    EXPECT_FALSE(failer.SetAll("3Ch:5,3Dh:xyz", &why));
    ASSERT_NE(why, nullptr);
    EXPECT_FALSE(failer.Active());
    EXPECT_EQ(Answers(failer, {0x3C, 0x3D}), "- -");
    EXPECT_FALSE(failer.SetAll("3Dh:5,", &why));
    EXPECT_FALSE(failer.SetAll("3Dh:5,3Dh:5,3Dh:5,3Dh:5,3Dh:5,3Dh:5,3Dh:5,3Dh:5,3Dh:5", &why));
    EXPECT_TRUE(failer.SetAll("3Dh:5,3Dh:5,3Dh:5,3Dh:5,3Dh:5,3Dh:5,3Dh:5,3Dh:5", &why));
}

// The page's way: one rule set during a run counts from then on, and an inactive one takes all away.
TEST(CallFailer, SetReplacesTheRulesAndCountsFromThen) {
    CallFailer failer;
    ASSERT_TRUE(failer.SetAll("3Dh#*:5,3Ch#*:5"));
    FailRule rule;
    ASSERT_TRUE(dostrace::ParseFailRule("3Fh#2:30", rule));
    failer.Set(rule);
    EXPECT_EQ(Answers(failer, {0x3D, 0x3F, 0x3C, 0x3F, 0x3F}), "- - - 30 -");
    failer.Set(FailRule{});
    EXPECT_FALSE(failer.Active());
    EXPECT_EQ(failer.Count(), 0);
}

} // namespace
