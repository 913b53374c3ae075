#pragma once

// The one way the parameterised tests name their cases, in CTest's list and in a failure's message:
// a case prints as its name, and its test is named after it. A case type has a member `name`, or
// its test file gives a CaseName of its own beside the type. TEST_CASE_NAMES(Case), in the
// namespace of the case type, gives gtest its printer there.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace testnames {

template <class Case> auto CaseName(const Case& c) -> decltype(std::string(c.name)) {
    return std::string(c.name);
}

template <class Case> void PrintName(const Case& c, std::ostream* out) {
    *out << CaseName(c);
}

// For INSTANTIATE_TEST_SUITE_P: each test named after its case.
struct ByCaseName {
    template <class Case> std::string operator()(const testing::TestParamInfo<Case>& info) const {
        return CaseName(info.param);
    }
};

} // namespace testnames

#define TEST_CASE_NAMES(Case)                                                                                \
    [[maybe_unused]] inline void PrintTo(const Case& c, std::ostream* out) {                                 \
        testnames::PrintName(c, out);                                                                        \
    }
