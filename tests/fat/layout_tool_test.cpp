// tools/fat-layout against mtools: the boot sector's figures as minfo reads them, the entries of
// each directory as mdir -a lists them, in the same order.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "volume_image.h"

namespace {

using fattest::Image;
using fattest::Kind;

// The figure that follows a label in a listing, as text; empty when there is none.
std::string After(const std::string& text, const std::string& label) {
    // The label becomes part of a regular expression, so callers escape its parentheses. The first
    // match in the text counts, and the figure ends at the first character that is neither a
    // hexadecimal digit nor an x, so "0xf0" comes back whole.
    std::smatch match;
    if (!std::regex_search(text, match, std::regex(label + " *([0-9A-Fa-fx]+)")))
        return "";
    return match[1];
}

// The root directory's rows of fat-layout: "NAME EXT size" for each file and directory.
std::vector<std::string> LayoutEntries(const std::string& layout) {
    std::vector<std::string> rows;
    // Everything before the root's header is cut off, and the getline below drops the header
    // itself. Without that header find gives npos and substr throws, which fails the test.
    std::istringstream lines(layout.substr(layout.find("Directory \\\n")));
    std::string line;
    std::getline(lines, line);
    // Name and extension have fixed widths, so a short name keeps its padding and compares equal
    // to mdir's. The attributes are captured only to drop the volume label, which mdir gives in
    // its heading and not as a row.
    std::regex entry(R"(^  \d+ +\d+  (.{8}) (.{3})  ([-RHSVDA]{6})  \w+  \w+ +\d+ +(\d+))");
    while (std::getline(lines, line) && !line.empty()) {
        std::smatch match;
        if (std::regex_search(line, match, entry) && match[3].str().find('V') == std::string::npos)
            rows.push_back(match[1].str() + " " + match[2].str() + " " + match[4].str());
    }
    return rows;
}

// mdir -a's rows the same way; a directory's size is 0.
std::vector<std::string> MdirEntries(const std::string& listing) {
    std::vector<std::string> rows;
    std::istringstream lines(listing);
    std::string line;
    // A row starts at the margin, which keeps out mdir's indented heading and totals. "Directory
    // for" fails as well: a blank must follow the eighth character, and there it is a y.
    std::regex entry(R"(^(\S.{7}) (.{3}) +(<DIR>|\d+) )");
    while (std::getline(lines, line)) {
        std::smatch match;
        if (std::regex_search(line, match, entry))
            rows.push_back(match[1].str() + " " + match[2].str() + " " + (match[3] == "<DIR>" ? "0" : match[3].str()));
    }
    return rows;
}

class LayoutTool : public testing::TestWithParam<Kind> {};

INSTANTIATE_TEST_SUITE_P(Kinds, LayoutTool, testing::Values(Kind::Fat12Floppy, Kind::Fat16, Kind::Fat32),
                         testnames::ByCaseName());

TEST_P(LayoutTool, ShowsWhatMinfoAndMdirShow) {
    Image image(GetParam());
    testfiles::ScratchDirectory scratch;
    testfiles::WriteFile(scratch / "een.txt", "een");
    testfiles::WriteFile(scratch / "groot.dat", std::string(9000, 'g'));
    // GROOT, MAP and EEN go in out of alphabetical order, so a listing that sorted them would
    // fail. The label takes a root entry of its own, which the row filter has to leave out.
    ASSERT_EQ(image.Mtools("mcopy", scratch / "groot.dat ::GROOT.DAT").status, 0);
    ASSERT_EQ(image.Mtools("mmd", "::MAP").status, 0);
    ASSERT_EQ(image.Mtools("mcopy", scratch / "een.txt ::EEN.TXT").status, 0);
    ASSERT_EQ(image.Mtools("mlabel", "::PROEF").status, 0);
    fattest::Output layout = testfiles::RunShellCommand(std::string(FAT_LAYOUT_PATH) + " " + image.path());
    ASSERT_EQ(layout.status, 0) << layout.text;
    std::string info = image.Mtools("minfo", "::").text;

    EXPECT_EQ(After(layout.text, "bytes per sector"), After(info, "sector size:"));
    EXPECT_EQ(After(layout.text, "sectors per cluster"), After(info, "cluster size:"));
    EXPECT_EQ(After(layout.text, "reserved sectors"), After(info, "reserved \\(boot\\) sectors:"));
    EXPECT_EQ(After(layout.text, "FAT copies"), After(info, "fats:"));
    EXPECT_EQ(After(layout.text, "root entries"), After(info, "max available root directory slots:"));
    EXPECT_EQ(After(layout.text, "hidden sectors"), After(info, "hidden sectors:"));
    // minfo writes this byte with 0x and small letters, so both digits are lowered first: F0
    // becomes "0xf0".
    EXPECT_EQ("0x" + std::string(1, static_cast<char>(tolower(After(layout.text, "media byte")[0]))) +
                  static_cast<char>(tolower(After(layout.text, "media byte")[1])),
              After(info, "media descriptor byte:"));
    // Only FAT32 has a 32-bit FAT size and a root directory that starts at a cluster.
    if (GetParam() == Kind::Fat32) {
        EXPECT_EQ(After(layout.text, "sectors per FAT \\(32\\)"), After(info, "Big fatlen="));
        EXPECT_EQ(After(layout.text, "root cluster"), After(info, "rootCluster="));
    } else {
        EXPECT_EQ(After(layout.text, "sectors per FAT \\(16\\)"), After(info, "sectors per fat:"));
    }
    std::vector<std::string> listed = MdirEntries(image.Mtools("mdir", "-a ::").text);
    EXPECT_EQ(LayoutEntries(layout.text), listed);
    // Two empty lists would be equal too; the count shows that both patterns matched the three
    // entries.
    EXPECT_EQ(listed.size(), 3u);
    // The file of many clusters has its whole chain, up to its end.
    EXPECT_NE(layout.text.find(" end\n"), std::string::npos);
}

TEST(LayoutTool, RefusesAFileThatHoldsNoVolume) {
    testfiles::ScratchDirectory scratch;
    // Eight sectors of zeros, so neither a boot sector nor the mark of a partition table is found.
    testfiles::WriteFile(scratch / "leeg.img", std::string(4096, 0));
    fattest::Output layout = testfiles::RunShellCommand(std::string(FAT_LAYOUT_PATH) + " " + scratch / "leeg.img");
    EXPECT_EQ(layout.status, 1);
    EXPECT_NE(layout.text.find("no FAT volume that can be used: neither a FAT volume nor a partition table"),
              std::string::npos)
        << layout.text;
}

} // namespace
