#pragma once

// Brings a terminal to show what a ScreenGrid holds. It keeps a copy of what the terminal shows and
// sends only what differs, through one fixed buffer that is written out when full and at Flush. The
// terminal's own scroll moves the screen up (its scroll-back keeps the top row), and nothing it
// receives is a control code of the screen's text: those show as their code page 437 symbols. Nothing
// here takes memory after the construction, so the stop from a signal handler can render.

#include <stddef.h>
#include <stdint.h>

#include <vector>

#include "dosdiensten/host/screen_grid.h"
#include "dosdiensten/host/terminal_output.h"

namespace host {

class TerminalRenderer {
  public:
    // The terminal's output goes to fd.
    TerminalRenderer(uint8_t rows, uint8_t columns, int fd);

    // What the grid has changed since the last update, and then the cursor.
    void Update(ScreenGrid& grid) {
        SendChanges(grid);
        PlaceCursor(grid);
    }
    void SendChanges(ScreenGrid& grid);
    void PlaceCursor(const ScreenGrid& grid);
    // The terminal's screen up by one row, as the grid's is about to be; send the grid's changes
    // first, so that the row leaving the top reaches the terminal's scroll-back as it was.
    void ScrollUp();
    // The terminal's screen blanked, as the grid has just been with this attribute.
    void Clear(uint8_t attribute);
    void Beep();
    // Colours and the cursor back to the terminal's own at the end.
    void Finish();
    // Nothing is known of what the terminal shows (someone else has written on it): the next update
    // sends every cell of the rows it is given.
    void Forget();
    // What has been sent since the last flush (what did not fit the buffer went on its way before),
    // written out: the end of a passing-on.
    void Flush() { output_.Flush(); }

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
    TerminalOutput output_;
};

constexpr size_t kLongestRendition = 16;
// The control sequence that selects the colours of a PC attribute (07h: the terminal's own), into
// sequence; its length.
size_t SelectGraphicRendition(uint8_t attribute, char (&sequence)[kLongestRendition]);

} // namespace host
