#pragma once

// The text screen as a model: cells, the cursor and which rows changed since a renderer last looked.
// It never draws; a renderer consumes it.

#include <stdint.h>

#include <functional>
#include <vector>

#include "dosdiensten/pc.h"

namespace host {

struct Cell {
    uint8_t character;
    uint8_t attribute;
    bool operator==(const Cell&) const = default;
};

class ScreenGrid {
  public:
    ScreenGrid(uint8_t rows, uint8_t columns);

    pc::ScreenShape Shape() const { return {rows_, columns_}; }
    Cell At(uint8_t row, uint8_t column) const { return cells_[row * columns_ + column]; }
    pc::CellPosition Cursor() const { return cursor_; }

    // The cursor is kept on the screen.
    void SetCursor(pc::CellPosition position);
    // Cells of one row from `at` on, cut at the row's end.
    void PutCells(pc::CellPosition at, const uint8_t* characters, uint8_t count, uint8_t attribute);
    void ScrollUp(uint8_t attribute);
    void Fill(uint8_t attribute);
    // One character at the cursor with the screen's cursor rules; true for a bell, which writes nothing.
    bool Teletype(uint8_t character, uint8_t attribute);

    bool RowChanged(uint8_t row) const { return changed_[row]; }
    void ForgetChanges();
    void MarkAllChanged();

    // Told before every scroll, while the top row still holds what leaves the screen.
    void OnScroll(std::function<void()> beforeScroll) { beforeScroll_ = std::move(beforeScroll); }

  private:
    void LineFeed(uint8_t attribute);
    void BlankRow(uint8_t row, uint8_t attribute);

    uint8_t rows_;
    uint8_t columns_;
    pc::CellPosition cursor_{0, 0};
    std::vector<Cell> cells_;
    std::vector<bool> changed_;
    std::function<void()> beforeScroll_;
};

} // namespace host
