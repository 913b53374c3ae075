/*
 * Runs ExpandPath on paths given as text and compares the whole result. TestQueries answers its
 * questions about the current drive and directory, so no DOS is needed. Each test goes through
 * Expand, which makes a fresh TestQueries, hands over the path and copies the result into a
 * std::string. The directory of C: sits in the shared pointer directoryOfC, so a test sets it
 * before its first Expand.
 */
#include <gtest/gtest.h>

#include <string.h>

#include <sstream>
#include <string>

#include "dosdiensten/path_expand.h"
#include "support/test_names.h"

namespace {

// C: current with \TEST as its directory, A: at its root, no other drive.
const char* directoryOfC = "TEST";

struct TestQueries {
    uint8_t CurrentDrive() { return 2; }
    // Drives count from 1 here but from 0 in CurrentDrive, so 3 here and 2 there are both C:. The
    // directory is given without drive or leading backslash, and an empty one means the root. For
    // another drive the buffer stays unwritten and only the status tells so.
    msdos::Status CurrentDirectory(uint8_t drive, char (&directory)[64]) {
        if (drive == 1) {
            directory[0] = 0;
            return {0};
        }
        if (drive == 3) {
            strcpy(directory, directoryOfC);
            return {0};
        }
        return {15};
    }
};

std::string Expand(const std::string& path) {
    TestQueries queries;
    BoundedString<79> result =
        ExpandPath(TextView(reinterpret_cast<const uint8_t*>(path.data()), path.size()), queries);
    return std::string(reinterpret_cast<const char*>(result.characters), result.length);
}

struct ExpandCase {
    const char* path;
    const char* expanded;
};

std::string CaseName(const ExpandCase& row) {
    std::ostringstream text;
    text << '"' << row.path << '"';
    return text.str();
}
TEST_CASE_NAMES(ExpandCase)

class ExpandPathInTest : public testing::TestWithParam<ExpandCase> {};

TEST_P(ExpandPathInTest, GivesTheFullPathInCapitals) {
    // Set again for each row, because other tests point it elsewhere and the tests may run in
    // another order.
    directoryOfC = "TEST";
    EXPECT_EQ(Expand(GetParam().path), GetParam().expanded) << "path \"" << GetParam().path << "\"";
}

// An empty path or a bare drive gives the directory with a closing backslash, "." gives it without
// one. A slash is no separator: "C:/A/B" is a name in the current directory. ".." at the root
// stays there. The byte E9h comes back as it was while the t beside it becomes T.
INSTANTIATE_TEST_SUITE_P(
    Rows, ExpandPathInTest,
    testing::Values(ExpandCase{"BESTAND.TXT", "C:\\TEST\\BESTAND.TXT"},
                    ExpandCase{"bestand.txt", "C:\\TEST\\BESTAND.TXT"}, ExpandCase{"", "C:\\TEST\\"},
                    ExpandCase{"c:", "C:\\TEST\\"}, ExpandCase{".", "C:\\TEST"}, ExpandCase{"..", "C:\\"},
                    ExpandCase{"..\\X.DAT", "C:\\X.DAT"}, ExpandCase{"\\DOS\\..\\X.DAT", "C:\\X.DAT"},
                    ExpandCase{"C:\\..\\..", "C:\\"}, ExpandCase{"c:\\", "C:\\"},
                    ExpandCase{"SUB\\.\\X", "C:\\TEST\\SUB\\X"}, ExpandCase{"C:\\A\\B\\..\\C", "C:\\A\\C"},
                    ExpandCase{"A:X.DAT", "A:\\X.DAT"}, ExpandCase{"Q:X.DAT", "Q:\\X.DAT"},
                    ExpandCase{"C:\\TEST\\", "C:\\TEST\\"}, ExpandCase{"C:\\A\\\\B", "C:\\A\\\\B"},
                    ExpandCase{"C:/A/B", "C:\\TEST\\/A/B"}, ExpandCase{"...\\X", "C:\\TEST\\...\\X"},
                    // beyond the rows: names that only look like "." or "..", and no letter as drive
                    ExpandCase{"NAME.\\..", "C:\\TEST"}, ExpandCase{"1:X", "1:\\X"},
                    ExpandCase{"@:X", "@:\\X"}, ExpandCase{"C:\\\xe9t\xe9", "C:\\\xe9T\xe9"}));

class ExpandPathAtRoot : public testing::TestWithParam<ExpandCase> {};

TEST_P(ExpandPathAtRoot, CountsFromTheRootOfTheDrive) {
    // With an empty directory the backslash after the drive must not be doubled.
    directoryOfC = "";
    EXPECT_EQ(Expand(GetParam().path), GetParam().expanded) << "path \"" << GetParam().path << "\"";
}

INSTANTIATE_TEST_SUITE_P(Rows, ExpandPathAtRoot,
                         testing::Values(ExpandCase{"", "C:\\"}, ExpandCase{"c:", "C:\\"},
                                         ExpandCase{"BESTAND.TXT", "C:\\BESTAND.TXT"},
                                         ExpandCase{"..", "C:\\"}));

TEST(ExpandPath, AsksForTheDirectoryOfADeeperCurrentDirectory) {
    directoryOfC = "TEST\\SUB";
    EXPECT_EQ(Expand("..\\x"), "C:\\TEST\\X");
    EXPECT_EQ(Expand("c:y"), "C:\\TEST\\SUB\\Y");
}

TEST(ExpandPath, CutsTheResultTo79CharactersAfterResolvingDots) {
    directoryOfC = "TEST";
    std::string name(70, 'a');
    // "C:\TEST\" is 8 characters and the first name makes it 78, so the backslash is the 79th and
    // nothing of the second name fits.
    EXPECT_EQ(Expand(name + "\\" + name), "C:\\TEST\\" + std::string(70, 'A') + "\\");
    // longer than 79 characters until the ".." takes the long name away again
    EXPECT_EQ(Expand(name + "\\..\\x"), "C:\\TEST\\X");
}

} // namespace
