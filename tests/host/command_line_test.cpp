// The command tail, the arguments and the environment as the Linux host gives them: argv joined
// with blanks after a blank, cut to 126 characters, in code page 437; argument 0 the path as started.

#include <stdlib.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dosdiensten/host/process/arguments.h"
#include "dosdiensten/system.h"

namespace {

// Goes by the length, so it needs no terminating zero.
std::string Text(const BoundedString<255>& text) {
    return std::string(reinterpret_cast<const char*>(text.characters), text.length);
}

class CommandLine : public testing::Test {
  protected:
    // A test may call this twice, so the pointers are rebuilt once kept_ has its new strings. Both
    // are members because the pointers lead into the strings, which must outlive this call. The
    // count leaves out the closing null, as argc does.
    void Start(std::vector<std::string> arguments) {
        kept_ = std::move(arguments);
        pointers_.clear();
        for (std::string& argument : kept_)
            pointers_.push_back(argument.data());
        pointers_.push_back(nullptr);
        host::KeepArguments(int(kept_.size()), pointers_.data());
    }
    // Withdraws the pointers before the strings they lead into are destroyed.
    void TearDown() override { host::KeepArguments(0, nullptr); }

    std::string Tail() {
        BoundedString<255> tail{};
        GetCommandTail(tail);
        return Text(tail);
    }
    std::string Argument(uint16_t number) {
        BoundedString<255> argument{};
        // Filled beforehand, so that an empty result shows GetArgument cleared it.
        argument = "stale";
        GetArgument(number, argument);
        return Text(argument);
    }

  private:
    std::vector<std::string> kept_;
    std::vector<char*> pointers_;
};

TEST_F(CommandLine, JoinsArgvAfterABlankAndSplitsItAsDosDoes) {
    Start({"/usr/bin/kopie", "A.TXT", "B.TXT"});
    EXPECT_EQ(Tail(), " A.TXT B.TXT");
    EXPECT_EQ(ArgumentCount(), 2);
    EXPECT_EQ(Argument(0), "/usr/bin/kopie");
    EXPECT_EQ(Argument(1), "A.TXT");
    EXPECT_EQ(Argument(2), "B.TXT");
    EXPECT_EQ(Argument(3), "") << "beyond the count";
}

// The joined tail is what gets split, so two arguments of argv count as three, and a quotation
// mark is an ordinary character.
TEST_F(CommandLine, AnArgumentWithABlankBecomesTwoAndNoneGivesAnEmptyTail) {
    Start({"proef", "EEN TWEE", "\"DRIE"});
    EXPECT_EQ(Tail(), " EEN TWEE \"DRIE");
    EXPECT_EQ(ArgumentCount(), 3);
    EXPECT_EQ(Argument(3), "\"DRIE");
    Start({"proef"});
    EXPECT_EQ(Tail(), "");
    EXPECT_EQ(ArgumentCount(), 0);
    EXPECT_EQ(Argument(1), "");
}

TEST_F(CommandLine, TheTailIsCutAt126CharactersAsDosKeepsIt) {
    Start({"proef", std::string(120, 'a'), "BCDEFGHIJ"});
    // The leading blank, 120 letters and the next blank take 122 of the 126, leaving four for
    // BCDE.
    EXPECT_EQ(Tail(), " " + std::string(120, 'a') + " BCDE");
    EXPECT_EQ(ArgumentCount(), 2);
    EXPECT_EQ(Argument(2), "BCDE") << "the last argument cut with the tail";
}

TEST_F(CommandLine, TextIsTakenIntoCodePage437AsNamesAre) {
    Start({"proef", "café", "日本"});
    // The two bytes of é in UTF-8 become one, and each character that code page 437 lacks becomes
    // one underscore.
    EXPECT_EQ(Tail(), " caf\x82 __");
    EXPECT_EQ(Argument(1), "caf\x82");
}

TEST_F(CommandLine, AnEnvironmentValueByItsNameWithCaseCounted) {
    setenv("PROEF_WAARDE", "één", 1);
    BoundedString<255> value{};
    EXPECT_TRUE(GetEnvironment("PROEF_WAARDE", value));
    EXPECT_EQ(Text(value), "\x82\x82n");
    // A failed search also empties what the call before left in value.
    EXPECT_FALSE(GetEnvironment("proef_waarde", value));
    EXPECT_EQ(Text(value), "");
    EXPECT_FALSE(GetEnvironment("PROEF_WAARDE=", value));
    EXPECT_FALSE(GetEnvironment("", value));
    // Once unset, the name must no longer be found, although it was found before.
    unsetenv("PROEF_WAARDE");
    EXPECT_FALSE(GetEnvironment("PROEF_WAARDE", value));
}

} // namespace
