#pragma once

// Brings a terminal that positions its cursor to show what a ScreenGrid holds. It keeps a copy of
// what the terminal shows and sends only what differs: a run of unchanged cells is skipped the
// cheapest way (its blanks written again, a cursor-forward or a cursor position). The terminal's own
// scroll moves the screen up (its scroll-back keeps the top row), and nothing it receives is a
// control code of the screen's text: those show as their code page 437 symbols, in the terminal's
// character set. It sends a line feed only in the first column, so that its output also shows right
// on a terminal whose output processing is back on.

#include <stddef.h>
#include <stdint.h>

#include <vector>

#include "dosdiensten/host/terminal/screen_grid.h"
#include "dosdiensten/host/terminal/terminal_codeset.h"
#include "dosdiensten/host/terminal/terminal_display.h"
#include "dosdiensten/host/terminal/terminal_output.h"

namespace host {

class TerminalRenderer final : public TerminalDisplay {
  public:
    // The terminal's output goes to fd.
    TerminalRenderer(uint8_t rows, uint8_t columns, int fd, const TerminalCodeset& codeset = {});

    void Update(ScreenGrid& grid) override {
        SendChanges(grid);
        PlaceCursor(grid);
    }
    void SendChanges(ScreenGrid& grid);
    void PlaceCursor(const ScreenGrid& grid);
    void ScrollUp(ScreenGrid& grid) override;
    void Clear(uint8_t attribute) override;
    void Beep() override;
    void Finish(ScreenGrid& grid) override;
    void Forget() override;
    void Discard() override { output_.Discard(); }
    void Flush() override { output_.Flush(); }
    uint32_t TextSent() const override { return textSent_; }

  private:
    struct Shown {
        Cell cell;
        bool known;
    };
    void MoveTo(uint8_t row, uint8_t column);
    // The terminal's row of the cursor shows blanks in the colours in force over these columns.
    bool ShowsBlanks(uint8_t from, uint8_t to) const;
    // From the cursor's column to `column` on its row: the cost in bytes, and the move.
    size_t ForwardCost(uint8_t from, uint8_t to) const;
    void Forward(uint8_t to);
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
    uint32_t textSent_ = 0;
    TerminalCodeset codeset_;
    TerminalOutput output_;
};

constexpr size_t kLongestRendition = 16;
// The control sequence that selects the colours of a PC attribute (07h: the terminal's own), into
// sequence; its length.
size_t SelectGraphicRendition(uint8_t attribute, char (&sequence)[kLongestRendition]);

} // namespace host
