// The screen's cursor rules, both ways a character reaches the screen: in runs of cells (program
// output) and one character at a time (the echo and the Ctrl-Break mark on the Linux host), with a
// host grid as the store of cells.
#include <gtest/gtest.h>

#include <string>

#include "dosdiensten/host/terminal/screen_grid.h"
#include "dosdiensten/screen_output.h"

namespace {

constexpr uint8_t kAttribute = 0x1E;

// The console's screen output over the grid, as over the PC.
struct GridScreen {
    // A reference, so that one GridScreen after another goes on with the same cells and cursor.
    // Only the two counts start again from zero.
    host::ScreenGrid& grid;
    int beeps = 0;
    int presents = 0;
    pc::CellPosition ReadCursor() { return grid.Cursor(); }
    void SetCursor(pc::CellPosition position) { grid.SetCursor(position); }
    void PutCells(pc::CellPosition at, const uint8_t* characters, uint8_t count, uint8_t attribute) {
        grid.PutCells(at, characters, count, attribute);
    }
    void ScrollUp(uint8_t attribute) { grid.ScrollUp(attribute); }
    void Beep() { ++beeps; }
    void Present() { ++presents; }
};

// Each test runs once for each way of showing, and both must leave the same cells, cursor and
// beeps. The screen is small so that a short text reaches its last column and last row.
class ScreenRules : public ::testing::TestWithParam<bool> {
  protected:
    static constexpr uint8_t rows = 4, columns = 8;
    host::ScreenGrid grid{rows, columns};
    int beeps = 0;

    // Through the console's runs, or one character at a time.
    void Show(const std::string& text) {
        if (GetParam()) {
            GridScreen screen{grid};
            ShowCharacters(screen, grid.Shape(), reinterpret_cast<const uint8_t*>(text.data()),
                           static_cast<uint16_t>(text.size()), kAttribute);
            beeps += screen.beeps;
            // A run is presented once at its end, however many wraps or scrolls it holds.
            EXPECT_EQ(screen.presents, 1);
        } else {
            // A new GridScreen for each character: what one call leaves for the next is in the
            // grid alone, so a wrap can't be left pending between calls.
            for (char c : text) {
                GridScreen screen{grid};
                const uint8_t character = static_cast<uint8_t>(c);
                ShowCharacters(screen, grid.Shape(), &character, 1, kAttribute);
                beeps += screen.beeps;
            }
        }
    }
    std::string Row(uint8_t row) const {
        std::string text;
        for (uint8_t column = 0; column < columns; ++column)
            text += static_cast<char>(grid.At(row, column).character);
        return text;
    }
    void ExpectCursor(uint8_t row, uint8_t column) const {
        EXPECT_EQ(grid.Cursor().row, row);
        EXPECT_EQ(grid.Cursor().column, column);
    }
};

TEST_P(ScreenRules, CharactersTakeTheAttributeAndMoveTheCursor) {
    Show("ab");
    EXPECT_EQ(Row(0), "ab      ");
    EXPECT_EQ(grid.At(0, 0).attribute, kAttribute);
    EXPECT_EQ(grid.At(0, 2).attribute, 0x07); // untouched
    ExpectCursor(0, 2);
}

TEST_P(ScreenRules, ControlCodesOtherThanTheFourAreWrittenAsCharacters) {
    // The length is given because the text begins with a zero byte, where a string made from the
    // bare literal would end.
    Show(std::string("\x00\x01\x09\x1b\x0c", 5));
    EXPECT_EQ(Row(0), std::string("\x00\x01\x09\x1b\x0c   ", 8));
    ExpectCursor(0, 5);
}

TEST_P(ScreenRules, BellBeepsAndLeavesCursorAndCells) {
    Show("ab\a");
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(Row(0), "ab      ");
    ExpectCursor(0, 2);
}

TEST_P(ScreenRules, BackSpaceMovesLeftWithoutErasingAndDoesNothingInColumnZero) {
    // The cursor goes from column 3 back to 1 and the letters stay, so the X shown later replaces
    // a cell instead of pushing the rest along.
    Show("abc\b\b");
    EXPECT_EQ(Row(0), "abc     ");
    ExpectCursor(0, 1);
    Show("\r\b");
    ExpectCursor(0, 0);
    Show("X");
    EXPECT_EQ(Row(0), "Xbc     ");
}

TEST_P(ScreenRules, LineFeedKeepsTheColumnAndCarriageReturnGoesToColumnZero) {
    // The line feed leaves the cursor in column 3, which is why "def" stands under the end of
    // "abc".
    Show("abc\ndef");
    EXPECT_EQ(Row(0), "abc     ");
    EXPECT_EQ(Row(1), "   def  ");
    Show("\rX");
    EXPECT_EQ(Row(1), "X  def  ");
    ExpectCursor(1, 1);
}

TEST_P(ScreenRules, FillingTheLastColumnWrapsAtOnce) {
    Show("12345678");
    ExpectCursor(1, 0);
    Show("9");
    EXPECT_EQ(Row(0), "12345678");
    EXPECT_EQ(Row(1), "9       ");
}

TEST_P(ScreenRules, AFullLineAndEndLineLeaveAnEmptyRow) {
    // The eighth character has already moved the cursor to row 1. The carriage return changes
    // nothing there and the line feed goes on to row 2, so row 1 stays empty.
    Show("12345678\r\nnext\r\n");
    EXPECT_EQ(Row(0), "12345678");
    EXPECT_EQ(Row(1), "        ");
    EXPECT_EQ(Row(2), "next    ");
    ExpectCursor(3, 0);
}

TEST_P(ScreenRules, LineFeedOnTheLastRowScrollsWithABlankRowInTheAttribute) {
    // The fourth line feed comes on row 3, the last one: "r0" leaves at the top and the cursor
    // stays on row 3. The attribute tells the new blank row from untouched cells, which have 07h.
    Show("r0\r\nr1\r\nr2\r\nr3\r\n");
    EXPECT_EQ(Row(0), "r1      ");
    EXPECT_EQ(Row(2), "r3      ");
    EXPECT_EQ(Row(3), "        ");
    for (uint8_t column = 0; column < columns; ++column)
        EXPECT_EQ(grid.At(3, column).attribute, kAttribute);
    ExpectCursor(3, 0);
}

TEST_P(ScreenRules, WrapOnTheLastRowScrolls) {
    // Three line feeds bring the cursor to row 3. The "h" fills its last column and scrolls at
    // once, so "abcdefgh" is on row 2 before "i" is written.
    Show("\n\n\nabcdefghij");
    EXPECT_EQ(Row(2), "abcdefgh");
    EXPECT_EQ(Row(3), "ij      ");
    ExpectCursor(3, 2);
}

INSTANTIATE_TEST_SUITE_P(RunsAndTeletype, ScreenRules, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "InRuns" : "OneAtATime"; });

} // namespace
