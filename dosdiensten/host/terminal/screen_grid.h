#pragma once

// The text screen as a plain store: cells, the cursor and which rows changed since a renderer last
// looked. The cursor rules are the console's (screen_output.h); the grid never draws, a renderer
// consumes it.

#include <stdint.h>

#include <vector>

#include "dosdiensten/pc.h"

namespace host {

struct Cell {
    uint8_t character;
    uint8_t attribute;
    bool operator==(const Cell&) const = default;
};
static_assert(sizeof(Cell) == 2 && __is_trivially_copyable(Cell), "rows move with memmove");

class ScreenGrid {
  public:
    ScreenGrid(uint8_t rows, uint8_t columns);

    pc::ScreenShape Shape() const { return {rows_, columns_}; }
    Cell At(uint8_t row, uint8_t column) const { return cells_[row * columns_ + column]; }
    const Cell* Row(uint8_t row) const { return &cells_[row * columns_]; }
    pc::CellPosition Cursor() const { return cursor_; }

    // The cursor is kept on the screen.
    void SetCursor(pc::CellPosition position);
    // Cells of one row from `at` on, cut at the row's end.
    void PutCells(pc::CellPosition at, const uint8_t* characters, uint8_t count, uint8_t attribute);
    // One move of the rows below the top, with their changes; the bottom row blanked.
    void ScrollUp(uint8_t attribute);
    void Fill(uint8_t attribute);

    bool RowChanged(uint8_t row) const { return changed_[row] != 0; }
    void ForgetChanges();
    void MarkAllChanged();

  private:
    void BlankRow(uint8_t row, uint8_t attribute);

    uint8_t rows_;
    uint8_t columns_;
    pc::CellPosition cursor_{0, 0};
    std::vector<Cell> cells_;
    std::vector<uint8_t> changed_; // bytes, not bits: a scroll moves them with one memmove
};

} // namespace host
