/*
 * Types keys into a LineEditor over a 128-byte buffer and checks the line, the echo and the bytes
 * stored. The buffer outlives each line: erasing or starting anew leaves old characters in place,
 * and Ctrl-F and Ctrl-D bring them back. Keys feeds characters until Enter ends the line; NextLine
 * must come after that and before more keys, as it tells the editor how far recall may reach.
 */
#include <gtest/gtest.h>

#include <string>

#include "dosdiensten/line_editor.h"

namespace {

// Global, so what any CapturingScreen echoes lands in the same text; SetUp empties it for each
// test.
std::string echoed;
struct CapturingScreen {
    void Echo(uint8_t character) { echoed += static_cast<char>(character); }
};

constexpr uint8_t kBackSpace = 0x08, kEscape = 0x1B, kEnter = 0x0D;

// One channel buffer read line after line, as WaitForEnter does: each read recalls up to where the
// previous one was consumed (its line, CR and LF).
class LineRead : public ::testing::Test {
  protected:
    uint8_t buffer[128] = {};
    CapturingScreen screen;
    // Declared after the buffer and the screen, which it is built from.
    LineEditor<CapturingScreen> editor{buffer, screen, 0, 0};
    uint8_t consumed = 0;
    bool ended = false;

    void SetUp() override {
        echoed.clear();
        editor.Begin(0);
    }
    void Keys(const std::string& keys) {
        for (char key : keys) {
            ASSERT_FALSE(ended) << "a key after Enter";
            ended = editor.Key(static_cast<uint8_t>(key));
        }
    }
    void NextLine() {
        ASSERT_TRUE(ended);
        // The length leaves out CR and LF, so 2 is added: hello gives 7. A full line gives 126 + 2
        // = 128, the whole buffer.
        consumed = editor.length + 2;
        ended = false;
        echoed.clear();
        editor.Begin(consumed);
    }
    std::string Line() const { return std::string(reinterpret_cast<const char*>(buffer), editor.length); }
};

TEST_F(LineRead, TypedCharactersAreEchoedAndEnterStoresCrLf) {
    Keys("ab\x82 c");
    EXPECT_EQ(Line(), "ab\x82 c");
    Keys("\r");
    EXPECT_TRUE(ended);
    EXPECT_EQ(echoed, "ab\x82 c\r\n");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer), 7), "ab\x82 c\r\n");
}

// Two bytes are held back for CR and LF, which land at 126 and 127, the last of the buffer.
TEST_F(LineRead, TheLineKeeps126CharactersAndIgnoresTheRestSilently) {
    Keys(std::string(127, 'x'));
    EXPECT_EQ(editor.length, 126);
    EXPECT_EQ(echoed, std::string(126, 'x'));
    Keys("\r");
    EXPECT_TRUE(ended);
    EXPECT_EQ(buffer[126], kEnter);
    EXPECT_EQ(buffer[127], '\n');
}

// Each erased character echoes as back, blank, back.
TEST_F(LineRead, BackSpaceAndCtrlSEraseTheLastCharacterOnScreen) {
    Keys("abc\b\x13");
    EXPECT_EQ(Line(), "a");
    EXPECT_EQ(echoed, "abc\b \b\b \b");
    echoed.clear();
    Keys("\b\b");
    EXPECT_EQ(Line(), "");
    EXPECT_EQ(echoed, "\b \b"); // nothing to erase the second time
}

TEST_F(LineRead, EscAndCtrlAEraseTheWholeLine) {
    for (uint8_t key : {kEscape, uint8_t{0x01}}) {
        echoed.clear();
        Keys("xy");
        echoed.clear();
        Keys(std::string(1, static_cast<char>(key)));
        EXPECT_EQ(Line(), "");
        EXPECT_EQ(echoed, "\b \b\b \b");
    }
}

TEST_F(LineRead, CtrlFBringsBackErasedCharactersAndCtrlDOne) {
    Keys("abc\b\b\x06");
    EXPECT_EQ(Line(), "abc");
    EXPECT_EQ(echoed, "abc\b \b\b \bbc");
    Keys("\x1b\x04");
    EXPECT_EQ(Line(), "a");
    Keys("\x06");
    EXPECT_EQ(Line(), "abc");
    Keys("\x06\x04"); // nothing more to bring back
    EXPECT_EQ(Line(), "abc");
}

TEST_F(LineRead, RecallReachesThePreviousLineButNotItsEnd) {
    Keys("hello\r");
    NextLine();
    Keys("\x06");
    EXPECT_EQ(Line(), "hello");
    EXPECT_EQ(echoed, "hello");
    Keys("\r");
    NextLine();
    Keys("J\x06"); // typed over the first character, the rest comes back
    EXPECT_EQ(Line(), "Jello");
}

// xy, CR and LF cover abcd, so the buffer reads x y CR LF e f g h and the next read begins with 4.
TEST_F(LineRead, RecallStopsAtTheShorterLineBeforeAndItsCrLf) {
    Keys("abcdefgh\r");
    NextLine();
    Keys("xy\r");
    NextLine();
    Keys("\x06");
    EXPECT_EQ(Line(), "xy"); // "efgh" beyond the CR and LF stays out of reach
}

// The length 7 is needed because the keys start with a zero. LF (0Ah) is ignored too and does not
// end the line.
TEST_F(LineRead, ExtendedKeysTabCtrlCCtrlZAndOtherControlsDoNothing) {
    Keys("ab");
    echoed.clear();
    Keys(std::string("\0\t\x03\x1a\x0a\x11\x1c", 7));
    EXPECT_FALSE(ended);
    EXPECT_EQ(Line(), "ab");
    EXPECT_EQ(echoed, "");
}

TEST_F(LineRead, CtrlFNeverGrowsTheLineBeyond126) {
    Keys(std::string(126, 'y') + "\r");
    NextLine();
    Keys("\x06");
    EXPECT_EQ(editor.length, 126);
    Keys("z");
    EXPECT_EQ(editor.length, 126);
}

} // namespace
