#pragma once

// What the console's host side asks of the renderer that brings a terminal to show the grid: the
// full one (terminal_renderer.h) for terminals that position the cursor, the plain one
// (terminal_plain.h) for TERM=dumb. Both gather their bytes in one fixed buffer, which is written
// out when full and at Flush; nothing here takes memory after the construction, so that the stop
// from a signal handler can render. Made once and kept to the process's end.

#include <stdint.h>

#include "dosdiensten/host/terminal/screen_grid.h"

namespace host {

class TerminalDisplay {
  public:
    // A frame: what the grid has changed since the last look, then the cursor.
    virtual void Update(ScreenGrid& grid) = 0;
    // Before a key wait: the frame, and whatever the terminal needs to show the row being typed on.
    virtual void BeforeKeyWait(ScreenGrid& grid) { Update(grid); }
    // The grid is about to scroll up by one row: what leaves its top goes to the terminal first, so
    // that the terminal's scroll-back keeps every row in order.
    virtual void ScrollUp(ScreenGrid& grid) = 0;
    // The grid has just been blanked with this attribute.
    virtual void Clear(uint8_t attribute) = 0;
    virtual void Beep() = 0;
    // The last frame of the run, and the terminal's own colours back.
    virtual void Finish(ScreenGrid& grid) = 0;
    // Nothing is known of what the terminal shows (someone else has written on it): the next frame
    // sends every cell of the rows marked changed.
    virtual void Forget() = 0;
    // What the buffer holds is dropped unwritten: a stop has interrupted the renderer, whose last
    // bytes may be half a sequence.
    virtual void Discard() = 0;
    // What the buffer holds, written out.
    virtual void Flush() = 0;
    // How many characters of the screen's text have been sent: a frame that sent none (a clear, a
    // cursor move) does not count against the frame rate.
    virtual uint32_t TextSent() const = 0;

  protected:
    ~TerminalDisplay() = default;
};

} // namespace host
