// The screen in a locale whose codeset is not UTF-8, on a terminal that takes bytes as an 8-bit
// terminal does (80h-9Fh are C1 controls to it): no such byte reaches it, the glyphs its codeset has
// go as themselves, the others as ASCII stand-ins, and a key typed in that codeset comes back.
//
// libvterm's 8-bit mode knows no upper half of a character set: it shows a byte from A0h up as the
// byte's lower seven bits. A row is checked as the terminal shows it, and the bytes of the glyphs in
// what the program wrote.

#include "support/files.h"
#include "harness/programs.h"
#include "harness/terminal_session.h"

#include <stdlib.h>

#include <memory>
#include <set>
#include "support/test_names.h"

using namespace e2e;
using namespace testfiles;

namespace {

struct LocaleCase {
    const char* name;
    bool madeLocale; // the ISO-8859-1 locale made for the test, in its own LOCPATH
    std::string listedName;
    std::string typedByte; // a key typed in the codeset, and its echo
    std::string echo;
};

TEST_CASE_NAMES(LocaleCase)

class EightBitTerminal : public testing::TestWithParam<LocaleCase> {
  protected:
    static void SetUpTestSuite() {
        locales = std::make_unique<ScratchDirectory>();
        const std::string command =
            "localedef -i en_US -f ISO-8859-1 '" + *locales / "en_US.ISO-8859-1" + "' >/dev/null 2>&1";
        localeMade = system(command.c_str()) == 0;
    }
    static void TearDownTestSuite() { locales.reset(); }

    void SetUp() override {
        if (GetParam().madeLocale)
            ASSERT_TRUE(localeMade)
                << "localedef could not make en_US.ISO-8859-1 (tools/setup installs locales)";
    }

    RunOptions In(const char* program, const ScratchDirectory& drive) const {
        RunOptions options = ProgramIn(program, drive.path());
        options.utf8Terminal = false;
        if (GetParam().madeLocale)
            options.environment = {{"LANG", "en_US.ISO-8859-1"}, {"LOCPATH", locales->path()}};
        else
            options.environment = {{"LANG", "C"}};
        return options;
    }

    static std::unique_ptr<ScratchDirectory> locales;
    static bool localeMade;
};

std::unique_ptr<ScratchDirectory> EightBitTerminal::locales;
bool EightBitTerminal::localeMade = false;

testing::AssertionResult NoC1Byte(const std::string& bytes) {
    for (size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte >= 0x80 && byte <= 0x9F)
            return testing::AssertionFailure() << "byte " << std::hex << int(byte) << " at " << std::dec << i;
    }
    return testing::AssertionSuccess();
}

// What libvterm's 8-bit mode shows for these bytes.
std::string AsShown(std::string bytes) {
    for (char& byte : bytes)
        byte = static_cast<char>(byte & 0x7F);
    return bytes;
}

TEST_P(EightBitTerminal, ListsNamesInTheCodesetWithStandInsAndWholeRows) {
    ScratchDirectory drive;
    for (const char* name : {"\u00c4\u00d6\u00dc.DAT", "\u2500.TXT"}) {
        WriteFile(drive / name, "");
        SetLocalModificationTime(drive / name, 2003, 2, 1, 4, 5, 6);
    }
    TerminalSession session(In(DIRLIJST_PATH, drive));
    ASSERT_TRUE(session.WaitForExit());
    EXPECT_TRUE(session.ExitedWith(0));
    EXPECT_TRUE(NoC1Byte(session.screen().Received()));

    // A listed line: the name in a field of 12, three blanks, the size in a field of 10, date, time.
    auto line = [](const std::string& name, size_t columns) {
        return name + std::string(24 - columns, ' ') + "0  01-02-2003  04:05:06";
    };
    std::multiset<std::string> rows{session.Row(0), session.Row(1)};
    std::multiset<std::string> expected{line(AsShown(GetParam().listedName), 7), line("-.TXT", 5)};
    EXPECT_EQ(rows, expected);
    EXPECT_NE(session.screen().Received().find(GetParam().listedName), std::string::npos);
    EXPECT_EQ(session.Row(2), "");
}

TEST_P(EightBitTerminal, TakesAKeyTypedInTheCodeset) {
    ScratchDirectory drive;
    TerminalSession session(In(TESTBESTAND_PATH, drive));
    ASSERT_TRUE(session.WaitForInputWait());
    session.Type("a" + GetParam().typedByte + "b");
    ASSERT_TRUE(session.WaitForRow(1, AsShown("a" + GetParam().echo + "b")));
    session.PressEnter();
    ASSERT_TRUE(session.WaitForExit());
    EXPECT_TRUE(session.ExitedWith(0));
    EXPECT_TRUE(NoC1Byte(session.screen().Received()));
    EXPECT_NE(session.screen().Received().find("a" + GetParam().echo + "b"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Locales, EightBitTerminal,
                         testing::Values(LocaleCase{"Latin1", true, "\xC4\xD6\xDC.DAT", "\xC4", "\xC4"},
                                         // ASCII has no byte from 80h up: the key is no text.
                                         LocaleCase{"C", false, "AOU.DAT", "\xC4", ""}),
                         testnames::ByCaseName());

} // namespace
