// A command tail split into arguments at blanks and tabs only, as DOS programs split it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dosdiensten/command_tail.h"

namespace {

std::vector<std::string> Split(const std::string& tail) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(tail.data());
    // The length is passed as one byte, so a tail given to Split must not exceed 255 characters.
    const auto length = static_cast<uint8_t>(tail.size());
    std::vector<std::string> arguments;
    ArgumentPlace place;
    // Arguments are numbered from 1, and the first number not found ends the loop. CountArguments
    // must then agree with the arguments collected.
    for (uint16_t n = 1; FindArgument(bytes, length, n, place); ++n)
        arguments.push_back(tail.substr(place.start, place.length));
    EXPECT_EQ(CountArguments(bytes, length), arguments.size()) << tail;
    return arguments;
}

TEST(CommandTail, SplitsAtBlanksAndTabsOnly) {
    const struct {
        std::string tail;
        std::vector<std::string> arguments;
    } rows[] = {
        {"", {}},
        {"   ", {}},
        {" A.TXT B.TXT", {"A.TXT", "B.TXT"}},
        {"\tA\t \tB  ", {"A", "B"}},
        {" \"A B\"", {"\"A", "B\""}},   // no quoting
        {" /X,Y;Z=1", {"/X,Y;Z=1"}},    // only blanks and tabs separate
        {"ONE", {"ONE"}},
    };
    for (const auto& row : rows)
        EXPECT_EQ(Split(row.tail), row.arguments) << '"' << row.tail << '"';
}

TEST(CommandTail, ANumberBeyondTheCountFindsNothing) {
    const std::string tail = " A B";
    ArgumentPlace place{9, 9};
    const auto* bytes = reinterpret_cast<const uint8_t*>(tail.data());
    // The tail holds two arguments, so 3 is too high, and 0 is below the first number. With a
    // length of 0 even argument 1 is not found, though the bytes are there: the length decides.
    EXPECT_FALSE(FindArgument(bytes, 4, 3, place));
    EXPECT_FALSE(FindArgument(bytes, 4, 0, place));
    EXPECT_FALSE(FindArgument(bytes, 0, 1, place));
}

TEST(CommandTail, AFullTailOf126CharactersHoldsItsLastArgument) {
    // One blank, 124 x and the Y make 126. The Y stands in the last place, so a search that
    // stopped one character early would lose it and fail the comparison.
    const std::string tail = " " + std::string(124, 'x') + "Y";
    EXPECT_EQ(Split(tail), std::vector<std::string>{std::string(124, 'x') + "Y"});
}

} // namespace
