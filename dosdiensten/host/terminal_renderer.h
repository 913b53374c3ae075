#pragma once

// Brings a terminal to show what a ScreenGrid holds. It keeps a copy of what the terminal shows and
// sends only what differs, into one buffer that the caller writes at once. The terminal's own scroll
// moves the screen up (its scroll-back keeps the top row), and nothing it receives is a control code
// of the screen's text: those show as their code page 437 symbols.

#include <stdint.h>

#include <string>
#include <vector>

#include "dosdiensten/host/screen_grid.h"

namespace host {

class TerminalRenderer {
  public:
    TerminalRenderer(uint8_t rows, uint8_t columns);

    // What the grid has changed since the last update, and then the cursor.
    void Update(ScreenGrid& grid) {
        SendChanges(grid);
        PlaceCursor(grid);
    }
    void SendChanges(ScreenGrid& grid);
    void PlaceCursor(const ScreenGrid& grid);
    // The terminal's screen up by one row, as the grid has just done; call Update first, so that the
    // row leaving the top reaches the terminal's scroll-back as it was.
    void ScrollUp();
    // The terminal's screen blanked, as the grid has just been with this attribute.
    void Clear(uint8_t attribute);
    void Beep();
    // Colours and the cursor back to the terminal's own at the end.
    void Finish();
    // Nothing is known of what the terminal shows (someone else has written on it): the next update
    // sends every cell of the rows it is given.
    void Forget();

    std::string& Output() { return output_; }

  private:
    struct Shown {
        Cell cell;
        bool known;
    };
    void MoveTo(uint8_t row, uint8_t column);
    void UseAttribute(uint8_t attribute);
    void Send(Cell cell);

    uint8_t rows_;
    uint8_t columns_;
    std::vector<Shown> shown_;
    // The terminal's cursor. After the last column is written it stays there with its wrap pending
    // (terminals defer it), which a carriage return or a cursor position ends.
    bool cursorKnown_ = false;
    bool wrapPending_ = false;
    uint8_t row_ = 0;
    uint8_t column_ = 0;
    int attribute_ = -1; // the colours in force; -1 unknown
    std::string output_;
};

// The control sequence that selects the colours of a PC attribute (07h: the terminal's own).
std::string SelectGraphicRendition(uint8_t attribute);

} // namespace host
