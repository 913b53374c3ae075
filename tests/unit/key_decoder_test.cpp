/*
 * Feeds terminal bytes to a KeyDecoder one at a time and checks the PC keys that come out, as
 * pairs of code and scan. Keys wait in the decoder until TakeKey fetches them, so the helpers feed
 * everything first and then drain it. Pause stands for a gap in the input: it settles an ESC that
 * nothing followed and drops a sequence or character cut short. Tests that compare codes alone go
 * through Codes, which pauses at the end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dosdiensten/host/terminal/key_decoder.h"

namespace {

using Keys = std::vector<std::pair<int, int>>; // code, scan

// Each call has a new decoder, so no half-read sequence carries over. With pauseAfter false, a key
// comes out only if the bytes complete it by themselves.
Keys Decode(const std::string& bytes, bool pauseAfter = true) {
    host::KeyDecoder decoder;
    for (char byte : bytes)
        decoder.Feed(static_cast<uint8_t>(byte));
    if (pauseAfter)
        decoder.Pause();
    Keys keys;
    pc::KeyStroke key;
    while (decoder.TakeKey(key))
        keys.emplace_back(key.code, key.scan);
    return keys;
}

std::vector<int> Codes(const std::string& bytes) {
    std::vector<int> codes;
    for (auto [code, scan] : Decode(bytes))
        codes.push_back(code);
    return codes;
}

TEST(KeyDecoder, TextAndControlCodesArriveAsThemselves) {
    EXPECT_EQ(Codes("aZ 1~"), (std::vector<int>{'a', 'Z', ' ', '1', '~'}));
    // Enter, Ctrl-A, Ctrl-C, Ctrl-D, Ctrl-F, Tab, Ctrl-Q, Ctrl-S, Ctrl-Z, Ctrl-\.
    EXPECT_EQ(Codes("\r\x01\x03\x04\x06\t\x11\x13\x1a\x1c"),
              (std::vector<int>{0x0D, 0x01, 0x03, 0x04, 0x06, 0x09, 0x11, 0x13, 0x1A, 0x1C}));
}

// The terminal's NUL (Ctrl-@, Ctrl-Space) is the PC's Ctrl-@; a key of code 0 and scan 0 would be
// taken for the wait that Ctrl-Break cut short.
TEST(KeyDecoder, NulIsTheExtendedKeyCtrlAt) {
    // The length 2 keeps the zero byte, at which a plain literal would end.
    EXPECT_EQ(Decode(std::string("\0a", 2)), (Keys{{0, 0x03}, {'a', 0}}));
}

TEST(KeyDecoder, BothBackspaceCodesAreBackSpace) {
    EXPECT_EQ(Decode("\x7f\x08"), (Keys{{0x08, 0x0E}, {0x08, 0x0E}}));
}

TEST(KeyDecoder, EscAloneNeedsThePause) {
    host::KeyDecoder decoder;
    decoder.Feed(0x1B);
    pc::KeyStroke key;
    EXPECT_FALSE(decoder.TakeKey(key));
    EXPECT_TRUE(decoder.InSequence());
    decoder.Pause();
    ASSERT_TRUE(decoder.TakeKey(key));
    EXPECT_EQ(key.code, 0x1B);
    EXPECT_FALSE(decoder.InSequence());
}

TEST(KeyDecoder, EscFollowedByNoSequenceIsEscAndTheByte) {
    // The literal is split because \x1b directly followed by a would be read as one longer hex
    // number.
    EXPECT_EQ(Codes("\x1b"
                    "a"),
              (std::vector<int>{0x1B, 'a'}));
    EXPECT_EQ(Codes("\x1b\x1b"), (std::vector<int>{0x1B, 0x1B}));
}

// Older terminals put a modifier into the single-shift form too: ESC O 2 P is Shift-F1.
TEST(KeyDecoder, SequencesOfArrowsAndFunctionKeysAreExtendedKeysWhole) {
    // A modifier is accepted but leaves no trace in the key: ESC [ 1 ; 5 C gives scan 4Dh just as
    // ESC [ C does.
    struct Case {
        const char* bytes;
        int scan;
    } cases[] = {
        {"\x1b[A", 0x48},   {"\x1b[B", 0x50},   {"\x1b[C", 0x4D},    {"\x1b[D", 0x4B},  {"\x1bOA", 0x48},
        {"\x1b[H", 0x47},   {"\x1b[F", 0x4F},   {"\x1b[1;5C", 0x4D}, {"\x1bOP", 0x3B},  {"\x1bOS", 0x3E},
        {"\x1b[15~", 0x3F}, {"\x1b[21~", 0x44}, {"\x1b[24~", 0x86},  {"\x1b[3~", 0x53}, {"\x1b[2;2~", 0x52},
        {"\x1b[6~", 0x51},  {"\x1b[[A", 0x3B},  {"\x1b[[E", 0x3F},   {"\x1b[Z", 0x0F},  {"\x1bO2P", 0x3B},
        {"\x1bO5A", 0x48},
    };
    // Without the pause, each sequence must end by itself. The message skips the ESC.
    for (const Case& c : cases)
        EXPECT_EQ(Decode(c.bytes, false), (Keys{{0, c.scan}})) << c.bytes + 1;
}

TEST(KeyDecoder, UnknownOrCutSequencesAreDropped) {
    EXPECT_EQ(Codes("\x1b[99~x"), (std::vector<int>{'x'}));
    EXPECT_EQ(Codes("\x1b[1;2"), (std::vector<int>{})); // the pause cuts it
    EXPECT_EQ(Codes("\x1b[?1;2c"
                    "y"),
              (std::vector<int>{'y'}));
}

TEST(KeyDecoder, Utf8BecomesCodePage437FromItsUpperHalf) {
    EXPECT_EQ(Codes("\xc3\xa9"), (std::vector<int>{0x82})); // é
    EXPECT_EQ(Codes("\xe2\x96\x91"
                    "a"),
              (std::vector<int>{0xB0, 'a'}));               // ░
    EXPECT_EQ(Codes("\xc3\x9f"), (std::vector<int>{0xE1})); // ß
}

// 01h shows as a face in code page 437, yet the face must not arrive as 01h, which would be
// Ctrl-A.
TEST(KeyDecoder, Utf8WithoutACodeIsIgnoredAndASymbolIsNeverItsControlCode) {
    EXPECT_EQ(Codes("\xe2\x82\xac"), (std::vector<int>{})); // euro sign
    EXPECT_EQ(Codes("\xe2\x98\xba"), (std::vector<int>{})); // the symbol of 01h
    EXPECT_EQ(Codes("\xf0\x9f\x98\x80"
                    "b"),
              (std::vector<int>{'b'})); // beyond the BMP
}

TEST(KeyDecoder, BrokenUtf8IsDroppedAndTheNextByteStandsOnItsOwn) {
    EXPECT_EQ(Codes("\xc3"
                    "a"),
              (std::vector<int>{'a'}));
    EXPECT_EQ(Codes("\xa9\xff"
                    "b"),
              (std::vector<int>{'b'}));
    // These three bytes would spell the character zero, which UTF-8 allows in one byte only.
    EXPECT_EQ(Codes("\xe0\x80\x80"
                    "c"),
              (std::vector<int>{'c'}));                 // overlong
    EXPECT_EQ(Codes("\xe2\x96"), (std::vector<int>{})); // cut by the pause
}

} // namespace
