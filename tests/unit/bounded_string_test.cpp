/*
 * Checks that BoundedString drops what exceeds its maximum: with room for 4, "ab" and then "cde"
 * give "abcd".
 */
#include <gtest/gtest.h>

#include "dosdiensten/bounded_string.h"

namespace {

TEST(BoundedString, AssignAndAppendKeepTheFirstCharactersUpToTheMaximum) {
    BoundedString<4> text{};
    text.Assign("12345");
    EXPECT_EQ(text.length, 4);
    EXPECT_EQ(0, memcmp(text.characters, "1234", 4));
    text.Assign("ab");
    text.Append("cde");
    EXPECT_EQ(text.length, 4);
    EXPECT_EQ(0, memcmp(text.characters, "abcd", 4));
}

} // namespace
