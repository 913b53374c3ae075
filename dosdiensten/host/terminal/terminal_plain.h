#pragma once

// The screen on a terminal that cannot position its cursor (TERM=dumb): the rows' text and line
// ends, and no control byte but carriage return, line feed and the bell. A row goes out once the
// cursor has left it by a line feed, its trailing blanks cut; before a key wait the row under the
// cursor goes out as it stands, so that a prompt and the echo of typed keys show. The terminal's
// line can only be written again from its start (a carriage return), so a row whose shown part has
// changed is written again whole. Colours are not shown.

#include <stdint.h>

#include <vector>

#include "dosdiensten/host/terminal/screen_grid.h"
#include "dosdiensten/host/terminal/terminal_codeset.h"
#include "dosdiensten/host/terminal/terminal_display.h"
#include "dosdiensten/host/terminal/terminal_output.h"

namespace host {

class PlainRenderer final : public TerminalDisplay {
  public:
    PlainRenderer(uint8_t rows, uint8_t columns, int fd, const TerminalCodeset& codeset = {});

    void Update(ScreenGrid& grid) override;
    void BeforeKeyWait(ScreenGrid& grid) override;
    void ScrollUp(ScreenGrid& grid) override;
    void Clear(uint8_t attribute) override;
    void Beep() override;
    void Finish(ScreenGrid& grid) override;
    void Forget() override;
    void Discard() override { output_.Discard(); }
    void Flush() override { output_.Flush(); }
    uint32_t TextSent() const override { return textSent_; }

  private:
    // The grid's rows from the first not yet ended up to `end`, each with its line end.
    void EndRows(const ScreenGrid& grid, uint8_t end);
    // The row on the terminal's current line as it stands, without a line end.
    void ShowRow(const Cell* cells);
    bool Blank(uint8_t code) const;

    uint8_t rows_;
    uint8_t columns_;
    uint8_t nextRow_ = 0;       // the first row of the grid that has not had its line end
    std::vector<uint8_t> line_; // the codes the terminal's current line shows
    uint8_t lineLength_ = 0;    // how many of them
    uint32_t textSent_ = 0;
    TerminalCodeset codeset_;
    TerminalOutput output_;
};

} // namespace host
