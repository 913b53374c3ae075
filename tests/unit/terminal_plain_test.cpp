// The plain renderer: rows out as text with their line ends once the cursor has left them, the row
// under the cursor before a key wait, and nothing but text, CR, LF and BEL.
#include <gtest/gtest.h>

#include <string>

#include "dosdiensten/host/terminal/screen_grid.h"
#include "dosdiensten/host/terminal/terminal_plain.h"
#include "pipe.h"

namespace {

// The renderer is not tied to the grid but reads the one it is handed, so a test changes the cells
// and cursor first and calls the renderer after. The pipe is declared before the renderer because
// members are made in that order and the renderer needs its write end.
struct PlainRendering : ::testing::Test {
    Pipe terminal;
    host::ScreenGrid grid{3, 10};
    host::PlainRenderer renderer{3, 10, terminal.WriteEnd()};

    void Put(uint8_t row, uint8_t column, const std::string& text) {
        grid.PutCells({row, column}, reinterpret_cast<const uint8_t*>(text.data()),
                      static_cast<uint8_t>(text.size()), 0x07);
    }
    std::string Take() {
        renderer.Flush();
        return terminal.Take();
    }
};

TEST_F(PlainRendering, ARowGoesOutWhenTheCursorLeavesItAndTheTypedRowBeforeAKeyWait) {
    Put(0, 0, "een");
    grid.SetCursor({0, 3});
    renderer.Update(grid);
    EXPECT_EQ(Take(), "") << "the cursor is still on the row";
    grid.SetCursor({1, 0});
    renderer.Update(grid);
    EXPECT_EQ(Take(), "een\r\n");

    Put(1, 0, "vraag: ");
    grid.SetCursor({1, 7});
    renderer.BeforeKeyWait(grid);
    EXPECT_EQ(Take(), "vraag:") << "trailing blanks cut";
    Put(1, 7, "ja");
    renderer.BeforeKeyWait(grid);
    EXPECT_EQ(Take(), " ja") << "only what the line lacks";
    // The blank replaces the "a" in column 8. A line already sent can't be shortened, so it is
    // written again from the carriage return, with one blank more to cover that "a".
    Put(1, 8, " "); // the echo of a back space
    renderer.BeforeKeyWait(grid);
    EXPECT_EQ(Take(), "\rvraag: j ") << "written again, covering what went";
    grid.SetCursor({2, 0});
    renderer.Update(grid);
    // The text of the row is out already, so leaving it costs only the line end.
    EXPECT_EQ(Take(), "\r\n");
}

TEST_F(PlainRendering, RowsLeavingTheTopGoOutInOrderAndTheBellAsItself) {
    Put(0, 0, "een");
    Put(1, 0, "  twee");
    Put(2, 0, "drie");
    grid.SetCursor({2, 4});
    // The renderer goes first, while the row about to leave is still in the grid. "drie" is sent
    // here too and moves to row 1, and the next scroll must not send it a second time.
    renderer.ScrollUp(grid);
    grid.ScrollUp(0x07);
    EXPECT_EQ(Take(), "een\r\n  twee\r\ndrie\r\n");
    Put(2, 0, "vier");
    renderer.ScrollUp(grid);
    grid.ScrollUp(0x07);
    renderer.Beep();
    grid.SetCursor({2, 0});
    renderer.Finish(grid);
    EXPECT_EQ(Take(), "vier\r\n\a");
}

TEST_F(PlainRendering, AClearedScreenBeginsOnANewLine) {
    Put(0, 0, "oud");
    grid.SetCursor({0, 3});
    // This sends "oud" without a line end. The clear has to end that line, although the grid no
    // longer holds its text by then.
    renderer.BeforeKeyWait(grid);
    grid.Fill(0x07);
    renderer.Clear(0x07);
    Put(0, 0, "nieuw");
    grid.SetCursor({1, 0});
    renderer.Update(grid);
    EXPECT_EQ(Take(), "oud\r\nnieuw\r\n");
}

} // namespace
