/*
 * Checks how FSplit divides a path into directory, name and extension. The directory runs up to
 * and including the last backslash or colon, the extension starts at the first dot after it, and
 * the name is what lies between. The table compares all three parts for short paths; the separate
 * tests take a directory over its maximum and result strings with more room than a part may fill.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "dosdiensten/paths.h"
#include "support/test_names.h"

namespace {

struct SplitCase {
    const char* path;
    const char* directory;
    const char* name;
    const char* extension;
};

template <uint8_t N> std::string Text(const BoundedString<N>& text) {
    return std::string(reinterpret_cast<const char*>(text.characters), text.length);
}

std::string CaseName(const SplitCase& row) {
    std::ostringstream text;
    text << '"' << row.path << '"';
    return text.str();
}
TEST_CASE_NAMES(SplitCase)

class FSplitOf : public testing::TestWithParam<SplitCase> {};

TEST_P(FSplitOf, CutsAtTheLastSeparatorAndTheFirstDot) {
    const SplitCase& row = GetParam();
    std::string path = row.path;
    // the parts start filled, so that an absent part must be written as empty
    BoundedString<67> directory{};
    BoundedString<8> name{};
    BoundedString<4> extension{};
    directory = "old";
    name = "old";
    extension = "old";
    FSplit(TextView(reinterpret_cast<const uint8_t*>(path.data()), path.size()), directory, name, extension);
    EXPECT_EQ(Text(directory), row.directory) << row.path;
    EXPECT_EQ(Text(name), row.name) << row.path;
    EXPECT_EQ(Text(extension), row.extension) << row.path;
}

// The dot in "C:\A.B\FILE" belongs to the directory, so that file has no extension. The
// extension's four characters include its dot: ".PROFILE" has an empty name and gives ".PRO". A
// slash does not separate, so "a/b" is a name.
INSTANTIATE_TEST_SUITE_P(
    Rows, FSplitOf,
    testing::Values(SplitCase{"C:\\TEST\\BESTAND.TXT", "C:\\TEST\\", "BESTAND", ".TXT"},
                    SplitCase{"BESTAND", "", "BESTAND", ""}, SplitCase{"A.B.C", "", "A", ".B.C"},
                    SplitCase{"C:FILE.TXT", "C:", "FILE", ".TXT"},
                    SplitCase{"VERYLONGNAME.TEXT", "", "VERYLONG", ".TEX"},
                    SplitCase{".PROFILE", "", "", ".PRO"}, SplitCase{"NAME.", "", "NAME", "."},
                    SplitCase{"C:\\A.B\\FILE", "C:\\A.B\\", "FILE", ""}, SplitCase{"DIR\\", "DIR\\", "", ""},
                    SplitCase{"", "", "", ""}, SplitCase{"c:\\a/b.x", "c:\\", "a/b", ".x"}));

TEST(FSplit, KeepsTheFirst67CharactersOfALongDirectoryAndTheNameAfterIt) {
    // 3 + 66 + 1 makes 70 characters, three more than the directory holds: the last two D's and
    // the backslash are lost. The name must still be taken from behind the real backslash, not
    // from where the directory was cut.
    std::string directoryPart = "C:\\" + std::string(66, 'D') + "\\";
    ASSERT_EQ(directoryPart.size(), 70u);
    std::string path = directoryPart + "NAAM.EXT";
    BoundedString<67> directory{};
    BoundedString<8> name{};
    BoundedString<4> extension{};
    FSplit(TextView(reinterpret_cast<const uint8_t*>(path.data()), path.size()), directory, name, extension);
    EXPECT_EQ(Text(directory), directoryPart.substr(0, 67));
    EXPECT_EQ(Text(name), "NAAM");
    EXPECT_EQ(Text(extension), ".EXT");
}

TEST(FSplit, CutsEachPartToItsOwnMaximumInARoomierString) {
    // With room for 79 in each string, the cuts to 8 and 4 must come from FSplit itself and not
    // from the string's size.
    BoundedString<79> directory{};
    BoundedString<79> name{};
    BoundedString<79> extension{};
    FSplit("VERYLONGNAME.TEXT", directory, name, extension);
    EXPECT_EQ(Text(name), "VERYLONG");
    EXPECT_EQ(Text(extension), ".TEX");
}

} // namespace
