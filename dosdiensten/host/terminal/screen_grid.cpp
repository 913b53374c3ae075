/*
 * Keeps the screen's cells row after row in one array, with a changed flag for each row. Writing,
 * blanking and scrolling set or move the flags, which add up until ForgetChanges clears them. The
 * cursor stands apart: writing cells or scrolling leaves it where it was.
 */
#include "dosdiensten/host/terminal/screen_grid.h"

#include <string.h>
#include "dosdiensten/host/trace/trace.h"

namespace host {

ScreenGrid::ScreenGrid(uint8_t rows, uint8_t columns)
    : rows_(rows), columns_(columns), cells_(rows * columns, Cell{' ', 0x07}), changed_(rows, 0) {}

void ScreenGrid::SetCursor(pc::CellPosition position) {
    cursor_.row = position.row < rows_ ? position.row : rows_ - 1;
    cursor_.column = position.column < columns_ ? position.column : columns_ - 1;
}

void ScreenGrid::PutCells(pc::CellPosition at, const uint8_t* characters, uint8_t count, uint8_t attribute) {
    if (at.row >= rows_ || at.column >= columns_)
        return;
    // With 80 columns, 5 cells from column 78 are cut to 2; nothing wraps into the next row.
    if (count > columns_ - at.column)
        count = columns_ - at.column;
    Cell* cell = &cells_[at.row * columns_ + at.column];
    for (uint8_t i = 0; i < count; ++i)
        cell[i] = Cell{characters[i], attribute};
    changed_[at.row] = 1;
    trace::NoteCells(at.row, count);
}

void ScreenGrid::BlankRow(uint8_t row, uint8_t attribute) {
    for (uint8_t column = 0; column < columns_; ++column)
        cells_[row * columns_ + column] = Cell{' ', attribute};
    changed_[row] = 1;
}

void ScreenGrid::ScrollUp(uint8_t attribute) {
    memmove(cells_.data(), cells_.data() + columns_, (rows_ - 1u) * columns_ * sizeof(Cell));
    // A flag follows its row: changed row 5 becomes changed row 4. Moving alone marks nothing;
    // BlankRow then marks the bottom row.
    memmove(changed_.data(), changed_.data() + 1, rows_ - 1u);
    BlankRow(rows_ - 1, attribute);
    trace::NoteScroll();
}

void ScreenGrid::Fill(uint8_t attribute) {
    for (uint8_t row = 0; row < rows_; ++row)
        BlankRow(row, attribute);
    trace::NoteCleared();
}

void ScreenGrid::MarkAllChanged() {
    memset(changed_.data(), 1, rows_);
}

void ScreenGrid::ForgetChanges() {
    memset(changed_.data(), 0, rows_);
}

} // namespace host
