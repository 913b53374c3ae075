/*
 * Checks the bytes the renderer sends to bring a terminal in step with the grid. A test changes
 * the grid, lets the renderer send the difference or a scroll, and reads the bytes back from a
 * pipe, either exactly or with the control sequences taken out. The renderer holds its output
 * until Flush, so that comes before reading the pipe. For a scroll the renderer is called before
 * the grid, as it still has to see the rows in their old places.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dosdiensten/host/terminal/screen_grid.h"
#include "dosdiensten/host/terminal/terminal_renderer.h"
#include "pipe.h"

namespace {

// The output without its control sequences (ESC [ ... final byte).
std::string WithoutSequences(const std::string& output) {
    std::string text;
    for (size_t i = 0; i < output.size(); ++i) {
        if (output[i] == '\x1b' && i + 1 < output.size() && output[i + 1] == '[') {
            // Skips ESC and "[", then runs to the final byte, 40h to 7Eh. In ESC [ 3 C X the scan
            // stops on C, the outer loop steps over it and X is kept. A sequence without a final
            // byte is dropped up to the end.
            i += 2;
            while (i < output.size() && !(output[i] >= 0x40 && output[i] <= 0x7E))
                ++i;
            continue;
        }
        text += output[i];
    }
    return text;
}

struct Rendering : ::testing::Test {
    Pipe terminal;
    host::ScreenGrid grid{3, 4};
    host::TerminalRenderer renderer{3, 4, terminal.WriteEnd()};

    void Put(uint8_t row, uint8_t column, const std::string& text, uint8_t attribute = 0x07) {
        grid.PutCells({row, column}, reinterpret_cast<const uint8_t*>(text.data()),
                      static_cast<uint8_t>(text.size()), attribute);
    }
    std::string Take() {
        renderer.Flush();
        return terminal.Take();
    }
};

TEST_F(Rendering, ControlCodesReachTheTerminalAsTheirSymbols) {
    Put(0, 0, "\x01\x0a\x0d\x1b");
    renderer.Update(grid);
    const std::string text = WithoutSequences(Take());
    // Each of the four symbols takes three bytes in UTF-8, hence 12. Sent as they are, 0Ah and 0Dh
    // would move the terminal's cursor instead of showing in a cell.
    EXPECT_EQ(text.substr(0, 12), "\u263A\u25D9\u266A\u2190");
    for (char byte : text.substr(12))
        EXPECT_TRUE(byte == '\r' || byte == '\n') << int(byte); // the cursor's way home
}

TEST_F(Rendering, OnlyWhatChangedIsSentAgain) {
    Put(0, 0, "abcd");
    Put(1, 0, "efgh");
    renderer.Update(grid);
    // Empties the pipe, so that the next reading holds only what the second Update sends.
    Take();
    renderer.Update(grid);
    EXPECT_EQ(WithoutSequences(Take()), "");
    // The whole row is put again but three of its cells are the same, so the renderer must compare
    // cell by cell and not rely on the row's change mark.
    Put(1, 0, "efXh");
    renderer.Update(grid);
    EXPECT_EQ(WithoutSequences(Take()), "X");
}

TEST_F(Rendering, ScrollIsALineFeedOnTheBottomRowAfterACarriageReturn) {
    Put(2, 0, "wxyz"); // the last column: the terminal's wrap is pending
    // SendChanges and not Update, which would also send the cursor back to its place in the grid
    // and so end the pending wrap.
    renderer.SendChanges(grid);
    Take();
    renderer.ScrollUp(grid);
    EXPECT_EQ(Take(), "\r\n");
}

TEST_F(Rendering, AScrolledRowNeedsNoResendingButANewBottomRowInColoursDoes) {
    Put(1, 0, "abcd");
    renderer.Update(grid);
    Take();
    renderer.ScrollUp(grid);
    grid.ScrollUp(0x07);
    renderer.Update(grid);
    // The line feed has moved "abcd" up on the terminal as well and left a blank row in 07h, just
    // as in the grid, so nothing is left to send.
    EXPECT_EQ(WithoutSequences(Take()), "\n");
    renderer.ScrollUp(grid);
    grid.ScrollUp(0x1E);
    renderer.Update(grid);
    // The grid's new row is in 1Eh, unlike the blank row the line feed leaves, so its four blanks
    // are sent in that colour.
    EXPECT_EQ(WithoutSequences(Take()), "\n    ");
}

struct SkipCase {
    const char* name;
    std::vector<std::string> before; // the rows the terminal shows, its cursor then at the top left
    std::vector<std::string> after;
    std::string sent;
};

// A run of cells the terminal already shows is crossed the cheapest way: its blanks again, a
// cursor-forward, a line end, or a cursor position.
TEST(RenderingSkips, TakeTheShortestWayOverWhatTheTerminalShows) {
    // A cursor-forward such as ESC [ 5 C takes four bytes, so four blanks are written again and
    // five are jumped. Shown characters are jumped even when they are only three. For the next row
    // a line end and two blanks take four bytes against six for a position; two rows down, two
    // line ends and four blanks would take eight, so the position wins.
    const SkipCase cases[] = {
        {"TwoBlanksWrittenAgain", {""}, {"x  y"}, "x  y"},
        {"FourBlanksAsLongAsAJump", {""}, {"x    y"}, "x    y"},
        {"FiveBlanksJumped", {""}, {"x     y"}, "x\x1b[5Cy"},
        {"CharactersJumped", {"abc"}, {"abcX"}, "\x1b[3CX"},
        {"FourCharactersJumped", {"abcd"}, {"abcdX"}, "\x1b[4CX"}, // the jump costs four bytes too
        {"NextRowByALineEnd", {""}, {"", "  z"}, "\r\n  z"},
        {"FartherRowByAPosition", {""}, {"", "", "    z"}, "\x1b[3;5Hz"},
    };
    for (const SkipCase& c : cases) {
        SCOPED_TRACE(c.name);
        Pipe terminal;
        host::ScreenGrid grid{3, 20};
        host::TerminalRenderer renderer{3, 20, terminal.WriteEnd()};
        // Grid and renderer both start from a blank screen in 07h, so that what is sent later is
        // only the difference between the two sets of rows.
        grid.Fill(0x07);
        renderer.Clear(0x07);
        auto put = [&](const std::vector<std::string>& rows) {
            for (size_t row = 0; row < rows.size(); ++row)
                grid.PutCells({static_cast<uint8_t>(row), 0},
                              reinterpret_cast<const uint8_t*>(rows[row].data()),
                              static_cast<uint8_t>(rows[row].size()), 0x07);
        };
        put(c.before);
        // Update also puts the terminal's cursor at the grid's, which is still at the top left:
        // the start each expected text counts from. The measured step uses SendChanges, so no way
        // back is added to its bytes.
        renderer.Update(grid);
        renderer.Flush();
        terminal.Take();
        put(c.after);
        renderer.SendChanges(grid);
        renderer.Flush();
        EXPECT_EQ(terminal.Take(), c.sent);
    }
}

// A listing at the bottom of the screen: each line costs its characters, one jump over its widest
// gap and the carriage return and line feed of the scroll.
TEST(RenderingSkips, AListedLineAtTheBottomTakesAtMost51Bytes) {
    Pipe terminal;
    host::ScreenGrid grid{25, 80};
    host::TerminalRenderer renderer{25, 80, terminal.WriteEnd()};
    grid.Fill(0x07);
    renderer.Clear(0x07);
    grid.SetCursor({24, 0});
    renderer.Update(grid);
    renderer.Flush();
    terminal.Take();
    const std::string lines[] = {"F0000000.DAT            0  01-01-2026  12:00:00",
                                 "LANGBE~1.TEK            0  01-01-2026  12:00:00",
                                 "A.TXT          2147483647  31-12-2107  23:59:58"};
    // Ninety lines on 25 rows: the cost must stay the same long after the first lines have
    // scrolled off the top.
    for (int round = 0; round < 30; ++round) {
        for (const std::string& line : lines) {
            grid.PutCells({24, 0}, reinterpret_cast<const uint8_t*>(line.data()),
                          static_cast<uint8_t>(line.size()), 0x07);
            // Sends the new line and then the line feed. Once the grid has scrolled too, Update
            // finds both sides equal and should add no text.
            renderer.ScrollUp(grid);
            grid.ScrollUp(0x07);
            renderer.Update(grid);
            renderer.Flush();
            const std::string sent = terminal.Take();
            EXPECT_LE(sent.size(), 51u) << line;
            // The first run of at least five blanks, which is the one before the size. The gaps of
            // two blanks beside the date are cheaper to write than to jump and stay in the
            // expected text.
            const size_t gap = line.find("     ");
            const std::string withoutGap =
                line.substr(0, gap) + line.substr(line.find_first_not_of(' ', gap));
            EXPECT_EQ(WithoutSequences(sent), withoutGap + "\r\n")
                << "only the gap of more than four blanks is jumped";
        }
    }
    const std::string first = lines[0];
    grid.PutCells({24, 0}, reinterpret_cast<const uint8_t*>(first.data()), static_cast<uint8_t>(first.size()),
                  0x07);
    renderer.ScrollUp(grid);
    renderer.Flush();
    // 12 characters, five bytes for the jump, 23 characters and two for the line end: 42 bytes.
    EXPECT_EQ(terminal.Take(), "F0000000.DAT\x1b[12C0  01-01-2026  12:00:00\r\n");
}

std::string SelectGraphicRendition(uint8_t attribute) {
    // The sequence is not ended by a zero; its length is what the call returns.
    char sequence[host::kLongestRendition];
    return std::string(sequence, host::SelectGraphicRendition(attribute, sequence));
}

// The low four bits are the foreground, the next three the background and the top bit blinks. Each
// sequence starts with 0, so nothing of an earlier attribute remains, and 07h needs no more than
// that. Red and blue have swapped bits on the PC and the terminal: in 1Eh background 1 becomes 44,
// and foreground 14, bright 6, becomes 93.
TEST(SelectGraphicRendition, PcColoursAsTerminalColours) {
    EXPECT_EQ(SelectGraphicRendition(0x07), "\x1b[0m");
    EXPECT_EQ(SelectGraphicRendition(0x1E), "\x1b[0;93;44m"); // yellow on blue
    EXPECT_EQ(SelectGraphicRendition(0x4F), "\x1b[0;97;41m"); // white on red
    EXPECT_EQ(SelectGraphicRendition(0x70), "\x1b[0;30;47m");
    EXPECT_EQ(SelectGraphicRendition(0x82), "\x1b[0;5;32;40m");
    EXPECT_EQ(SelectGraphicRendition(0xFF), "\x1b[0;5;97;47m"); // the longest
}

} // namespace
