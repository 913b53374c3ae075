#include <gtest/gtest.h>

#include <string>

#include "dosdiensten/host/screen_grid.h"
#include "dosdiensten/host/terminal_renderer.h"
#include "pipe.h"

namespace {

// The output without its control sequences (ESC [ ... final byte).
std::string WithoutSequences(const std::string& output) {
    std::string text;
    for (size_t i = 0; i < output.size(); ++i) {
        if (output[i] == '\x1b' && i + 1 < output.size() && output[i + 1] == '[') {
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
    EXPECT_EQ(text.substr(0, 12), "\u263A\u25D9\u266A\u2190");
    for (char byte : text.substr(12))
        EXPECT_TRUE(byte == '\r' || byte == '\n') << int(byte); // the cursor's way home
}

TEST_F(Rendering, OnlyWhatChangedIsSentAgain) {
    Put(0, 0, "abcd");
    Put(1, 0, "efgh");
    renderer.Update(grid);
    Take();
    renderer.Update(grid);
    EXPECT_EQ(WithoutSequences(Take()), "");
    Put(1, 0, "efXh");
    renderer.Update(grid);
    EXPECT_EQ(WithoutSequences(Take()), "X");
}

TEST_F(Rendering, ScrollIsALineFeedOnTheBottomRowAfterACarriageReturn) {
    Put(2, 0, "wxyz"); // the last column: the terminal's wrap is pending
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
    EXPECT_EQ(WithoutSequences(Take()), "\n");
    renderer.ScrollUp(grid);
    grid.ScrollUp(0x1E);
    renderer.Update(grid);
    EXPECT_EQ(WithoutSequences(Take()), "\n    ");
}

std::string SelectGraphicRendition(uint8_t attribute) {
    char sequence[host::kLongestRendition];
    return std::string(sequence, host::SelectGraphicRendition(attribute, sequence));
}

TEST(SelectGraphicRendition, PcColoursAsTerminalColours) {
    EXPECT_EQ(SelectGraphicRendition(0x07), "\x1b[0m");
    EXPECT_EQ(SelectGraphicRendition(0x1E), "\x1b[0;93;44m"); // yellow on blue
    EXPECT_EQ(SelectGraphicRendition(0x4F), "\x1b[0;97;41m"); // white on red
    EXPECT_EQ(SelectGraphicRendition(0x70), "\x1b[0;30;47m");
    EXPECT_EQ(SelectGraphicRendition(0x82), "\x1b[0;5;32;40m");
    EXPECT_EQ(SelectGraphicRendition(0xFF), "\x1b[0;5;97;47m"); // the longest
}

} // namespace
