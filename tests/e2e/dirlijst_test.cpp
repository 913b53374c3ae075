// dirlijst in a pseudo-terminal: the lines of its listing, what it leaves out, scrolling, the wrap at
// the screen's width, a redirected standard output and Ctrl-C while it writes.

#include "harness/programs.h"
#include "harness/terminal_session.h"
#include "support/files.h"

#include <stdio.h>

#include <algorithm>
#include <memory>
#include <regex>
#include <set>
#include "support/test_names.h"

#include <sstream>

using namespace e2e;
using namespace testfiles;

namespace {

std::string Line(const std::string& name, long size, const char* date, const char* time) {
    char text[128];
    snprintf(text, sizeof text, "%-12s   %10ld  %s  %s", name.c_str(), size, date, time);
    return text;
}

struct ListedFile {
    const char* hostName;
    long size;
    int year, month, day, hour, minute, second;
    unsigned dosAttributes; // 0: none stored
    std::string expectedLine;
};

const ListedFile listedFiles[] = {
    {"AUTOEXEC.BAT", 1234, 1994, 3, 2, 10, 27, 14, 0, "AUTOEXEC.BAT         1234  02-03-1994  10:27:14"},
    {"A.TXT", 0, 2107, 12, 31, 0, 0, 0, 0, "A.TXT                   0  31-12-2107  00:00:00"},
    {"Lange naam.tekst", 5, 1980, 1, 1, 0, 0, 0, 0, "LANGEN~1.TEK            5  01-01-1980  00:00:00"},
    // Two-second steps: 59 seconds show as 58.
    {"ZONDER", 2147483647, 2000, 2, 29, 23, 59, 59, 0, "ZONDER         2147483647  29-02-2000  23:59:58"},
    // Larger than a Size holds: the largest it holds.
    {"GROOT.DAT", 3000000000, 2001, 1, 2, 3, 4, 6, 0, "GROOT.DAT      2147483647  02-01-2001  03:04:06"},
    {"REUS.DAT", 5000000000, 2001, 1, 2, 3, 4, 8, 0, "REUS.DAT       2147483647  02-01-2001  03:04:08"},
    {"ALLEEN.LEZ", 7, 2020, 10, 11, 12, 13, 14, 0x21, "ALLEEN.LEZ              7  11-10-2020  12:13:14"},
    // A host name in small letters shows in capitals; a time before 1980 as its first second.
    {"oud.txt", 12, 1975, 6, 1, 8, 0, 0, 0, "OUD.TXT                12  01-01-1980  00:00:00"},
    // A character of code page 437 beyond ASCII (ABh) shows as its glyph, one cell wide.
    {"\u00bd.txt", 3, 2003, 4, 5, 6, 7, 8, 0,
     "\u00bd.TXT" + std::string(19, ' ') + "3  05-04-2003  06:07:08"},
};

void MakeListedFile(const ScratchDirectory& drive, const ListedFile& file) {
    std::string path = drive / file.hostName;
    if (file.size > 1 << 20)
        MakeSparseFile(path, file.size);
    else
        WriteFileOfSize(path, static_cast<size_t>(file.size));
    if (file.dosAttributes)
        ASSERT_TRUE(SetDosAttributes(path, file.dosAttributes)) << "no user extended attributes here";
    SetLocalModificationTime(path, file.year, file.month, file.day, file.hour, file.minute, file.second);
}

// Entries the listing never shows: hidden (by attribute or by a leading dot), system, a directory.
void MakeUnlistedEntries(const ScratchDirectory& drive) {
    WriteFile(drive / "VERBORG.TXT", "x");
    ASSERT_TRUE(SetDosAttributes(drive / "VERBORG.TXT", 0x22)) << "no user extended attributes here";
    WriteFile(drive / "SYSTEEM.SYS", "x");
    ASSERT_TRUE(SetDosAttributes(drive / "SYSTEEM.SYS", 0x24));
    WriteFile(drive / ".profiel", "x");
    MakeDirectory(drive / "SUBMAP");
}

} // namespace

TEST(Dirlijst, ListsOrdinaryFilesWithNameSizeDateAndTime) {
    ScratchDirectory drive;
    for (const ListedFile& file : listedFiles)
        MakeListedFile(drive, file);
    MakeUnlistedEntries(drive);

    TerminalSession session(ProgramIn(DIRLIJST_PATH, drive.path()));
    ASSERT_TRUE(session.WaitForExit());
    EXPECT_TRUE(session.ExitedWith(0));

    const size_t count = std::size(listedFiles);
    std::vector<std::string> rows = Rows(session);
    std::multiset<std::string> shown(rows.begin(), rows.begin() + count);
    std::multiset<std::string> expected;
    for (const ListedFile& file : listedFiles)
        expected.insert(file.expectedLine);
    EXPECT_EQ(shown, expected);
    for (size_t row = count; row < rows.size(); ++row)
        EXPECT_EQ(rows[row], "") << "row " << row;
    EXPECT_EQ(session.Cursor().row, static_cast<int>(count));
    EXPECT_EQ(session.Cursor().column, 0);
    EXPECT_TRUE(session.screen().Cell(0, 0).defaultColours);
    EXPECT_TRUE(session.screen().Cell(0, 0).plain);
    EXPECT_FALSE(session.screen().AlternateScreenActive());
    EXPECT_TRUE(session.ModesAsAtStart());
}

struct EmptyCase {
    const char* name;
    bool unlistedEntries;
    const char* subdirectory; // the program starts there, with DOS_DRIVE_C naming the scratch directory
};

TEST_CASE_NAMES(EmptyCase)

class DirlijstWithoutFiles : public testing::TestWithParam<EmptyCase> {};

TEST_P(DirlijstWithoutFiles, SaysSoOnOneLine) {
    ScratchDirectory drive;
    if (GetParam().unlistedEntries)
        MakeUnlistedEntries(drive);
    RunOptions options = ProgramIn(DIRLIJST_PATH, drive.path());
    if (GetParam().subdirectory) {
        MakeDirectory(drive / GetParam().subdirectory);
        options.workingDirectory = drive / GetParam().subdirectory;
        options.environment = {{"DOS_DRIVE_C", drive.path()}};
    }
    TerminalSession session(options);
    ASSERT_TRUE(session.WaitForExit());
    EXPECT_TRUE(session.ExitedWith(0));
    std::vector<std::string> rows = Rows(session);
    EXPECT_EQ(rows[0], "Geen bestanden in directory.");
    EXPECT_EQ(std::count(rows.begin(), rows.end(), ""), static_cast<long>(rows.size()) - 1);
    EXPECT_EQ(session.Cursor().row, 1);
    EXPECT_EQ(session.Cursor().column, 0);
    EXPECT_TRUE(session.ModesAsAtStart());
}

INSTANTIATE_TEST_SUITE_P(Cases, DirlijstWithoutFiles,
                         testing::Values(EmptyCase{"EmptyRoot", false, nullptr},
                                         EmptyCase{"OnlyHiddenSystemAndDirectory", true, nullptr},
                                         EmptyCase{"EmptySubdirectory", false, "LEEG"}),
                         testnames::ByCaseName());

struct ScreenSize {
    int rows;
    int columns;
    int files;
};

std::string CaseName(const ScreenSize& s) {
    std::ostringstream text;
    text << s.columns << "x" << s.rows;
    return text.str();
}
TEST_CASE_NAMES(ScreenSize)

class DirlijstScrolling : public testing::TestWithParam<ScreenSize> {};

TEST_P(DirlijstScrolling, MoreFilesThanRowsScrollOffTheTopInDirectoryOrder) {
    const ScreenSize size = GetParam();
    ScratchDirectory drive;
    for (int i = 0; i < size.files; ++i) {
        char name[16];
        snprintf(name, sizeof name, "F%03d.TXT", i);
        WriteFileOfSize(drive / name, static_cast<size_t>(i * 10));
        SetLocalModificationTime(drive / name, 2001, 5, 6, 7, 8, 10);
    }
    std::vector<std::string> expected;
    for (const std::string& name : EntriesInDirectoryOrder(drive.path()))
        expected.push_back(Line(name, std::stol(name.substr(1, 3)) * 10, "06-05-2001", "07:08:10"));

    RunOptions options = ProgramIn(DIRLIJST_PATH, drive.path());
    options.rows = size.rows;
    options.columns = size.columns;
    TerminalSession session(options);
    ASSERT_TRUE(session.WaitForExit());
    EXPECT_TRUE(session.ExitedWith(0));

    // The last line stands on the row above the bottom one, where the cursor waits.
    std::vector<std::string> seen = session.screen().ScrolledOff();
    std::vector<std::string> rows = Rows(session);
    EXPECT_EQ(rows.back(), "");
    seen.insert(seen.end(), rows.begin(), rows.end() - 1);
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(session.screen().ScrolledOff().size(), static_cast<size_t>(size.files - (size.rows - 1)));
    EXPECT_EQ(session.Cursor().row, size.rows - 1);
    EXPECT_EQ(session.Cursor().column, 0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, DirlijstScrolling,
                         // The last: many rows leave the top between two frames.
                         testing::Values(ScreenSize{25, 80, 40}, ScreenSize{12, 60, 30},
                                         ScreenSize{24, 80, 900}),
                         [](const auto& info) {
                             return std::to_string(info.param.columns) + "x" +
                                    std::to_string(info.param.rows);
                         });

// A line of 47 characters fills a 47-column row: the wrap comes at once and the line end then leaves
// an empty row. On 40 columns the line goes on in the next row.
TEST(Dirlijst, LinesWiderThanOrAsWideAsTheScreenWrapAtOnce) {
    ScratchDirectory drive;
    for (const char* name : {"EEN.TXT", "TWEE.TXT", "DRIE.TXT"}) {
        WriteFileOfSize(drive / name, 100);
        SetLocalModificationTime(drive / name, 1999, 12, 31, 23, 58, 0);
    }
    for (int columns : {47, 40}) {
        SCOPED_TRACE("columns " + std::to_string(columns));
        RunOptions options = ProgramIn(DIRLIJST_PATH, drive.path());
        options.columns = columns;
        TerminalSession session(options);
        ASSERT_TRUE(session.WaitForExit());
        EXPECT_TRUE(session.ExitedWith(0));
        std::multiset<std::string> lines;
        for (int row = 0; row < 6; row += 2)
            lines.insert(session.Row(row) + session.Row(row + 1));
        std::multiset<std::string> expected;
        for (const char* name : {"EEN.TXT", "TWEE.TXT", "DRIE.TXT"})
            expected.insert(Line(name, 100, "31-12-1999", "23:58:00"));
        EXPECT_EQ(lines, expected);
        if (columns == 47)
            EXPECT_EQ(session.Row(1), "");
        EXPECT_EQ(session.Cursor().row, 6);
        EXPECT_EQ(session.Cursor().column, 0);
    }
}

TEST(Dirlijst, WritesToTheTerminalWhenStandardOutputIsRedirected) {
    ScratchDirectory drive, elsewhere;
    MakeListedFile(drive, listedFiles[0]);
    RunOptions options = ProgramIn(DIRLIJST_PATH, drive.path());
    options.standardOutputFile = elsewhere / "out.txt";
    options.standardInputFromNull = true;
    TerminalSession session(options);
    ASSERT_TRUE(session.WaitForExit());
    EXPECT_TRUE(session.ExitedWith(0));
    EXPECT_EQ(session.Row(0), "AUTOEXEC.BAT         1234  02-03-1994  10:27:14");
    EXPECT_EQ(session.Row(1), "");
    EXPECT_EQ(session.Cursor().row, 1);
    EXPECT_EQ(session.Cursor().column, 0);
    EXPECT_EQ(ReadFile(elsewhere / "out.txt"), "");
}

// The program is held while its output fills the terminal, so Ctrl-C surely comes while it writes.
class DirlijstCtrlCWhileWriting : public testing::Test {
  protected:
    static constexpr int files = 3000;

    void SetUp() override {
        for (int i = 0; i < files; ++i) {
            char name[16];
            snprintf(name, sizeof name, "B%04d.DAT", i);
            WriteFile(drive / name, "");
        }
        session = std::make_unique<TerminalSession>(ProgramIn(DIRLIJST_PATH, drive.path()));
        ASSERT_TRUE(session->WaitForBlockedOutput());
        session->PressInterruptKey();
        ASSERT_TRUE(session->WaitForExit());
        ASSERT_GT(session->Cursor().row, 0);
    }

    ScratchDirectory drive;
    std::unique_ptr<TerminalSession> session;
};

TEST_F(DirlijstCtrlCWhileWriting, EndsTheRunWith255AfterTheMark) {
    EXPECT_TRUE(session->ExitedWith(255));
    CursorPosition cursor = session->Cursor();
    EXPECT_EQ(session->Row(cursor.row - 1), "^C");
    EXPECT_EQ(cursor.column, 0);
    size_t listed = session->screen().ScrolledOff().size() + static_cast<size_t>(cursor.row - 1);
    EXPECT_LT(listed, static_cast<size_t>(files));
    for (const std::string& row : Rows(*session))
        EXPECT_EQ(row.find("Runtime error"), std::string::npos);
    EXPECT_TRUE(session->ModesAsAtStart());
}

// The interrupt key must not make the terminal discard what it still holds of the program's output: a
// line cut in the middle of its control sequences would stand on the screen, which would no longer
// mirror the console's grid.
TEST_F(DirlijstCtrlCWhileWriting, LeavesOnlyWholeLinesOnTheTerminal) {
    static const std::regex listing(
        "B[0-9]{4}\\.DAT {15}0  [0-9]{2}-[0-9]{2}-[0-9]{4}  [0-9]{2}:[0-9]{2}:[0-9]{2}");
    std::vector<std::string> seen = session->screen().ScrolledOff();
    for (int row = 0; row < session->Cursor().row - 1; ++row)
        seen.push_back(session->Row(row));
    for (const std::string& line : seen)
        EXPECT_TRUE(std::regex_match(line, listing)) << "|" << line << "|";
}
