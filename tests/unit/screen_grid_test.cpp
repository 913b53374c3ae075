// The host screen as a store of cells: what it keeps, where it cuts, what it marks as changed.
#include <gtest/gtest.h>

#include "dosdiensten/host/terminal/screen_grid.h"

namespace {

TEST(ScreenGrid, FillBlanksEveryCellInTheAttributeAndMarksEveryRowChanged) {
    host::ScreenGrid grid(3, 5);
    const uint8_t x = 'x';
    // One cell that is not blank, and no marks left: without this the checks below could pass on
    // what the grid held before Fill.
    grid.PutCells({0, 0}, &x, 1, 0x07);
    grid.ForgetChanges();
    grid.Fill(0x4F);
    for (uint8_t row = 0; row < 3; ++row) {
        EXPECT_TRUE(grid.RowChanged(row));
        for (uint8_t column = 0; column < 5; ++column)
            EXPECT_EQ(grid.At(row, column), (host::Cell{' ', 0x4F}));
    }
}

TEST(ScreenGrid, CellsAreCutAtTheRowsEndAndTheCursorKeptOnTheScreen) {
    host::ScreenGrid grid(2, 4);
    // Columns 2 and 3 take "a" and "b"; "c" and "d" are dropped.
    grid.PutCells({0, 2}, reinterpret_cast<const uint8_t*>("abcd"), 4, 0x1E);
    EXPECT_EQ(grid.At(0, 3), (host::Cell{'b', 0x1E}));
    EXPECT_EQ(grid.At(1, 0), (host::Cell{' ', 0x07})) << "nothing runs into the next row";
    EXPECT_FALSE(grid.RowChanged(1));
    grid.SetCursor({9, 9});
    EXPECT_EQ(grid.Cursor().row, 1);
    EXPECT_EQ(grid.Cursor().column, 3);
}

TEST(ScreenGrid, ScrollMovesTheRowsWithTheirChangesAndBlanksTheBottomRow) {
    host::ScreenGrid grid(3, 2);
    // Only row 1 is marked. The scroll takes its mark along to row 0, row 1 gets the unmarked row
    // from below, and the new bottom row is marked because it was blanked.
    grid.PutCells({1, 0}, reinterpret_cast<const uint8_t*>("AB"), 2, 0x07);
    grid.ScrollUp(0x1E);
    EXPECT_EQ(grid.At(0, 1).character, 'B');
    EXPECT_TRUE(grid.RowChanged(0));
    EXPECT_FALSE(grid.RowChanged(1));
    EXPECT_TRUE(grid.RowChanged(2));
    EXPECT_EQ(grid.At(2, 0), (host::Cell{' ', 0x1E}));
}

} // namespace
