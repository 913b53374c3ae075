// The key decoder with the line editor: the input is what a terminal sends, with FFh alone for a
// pause (FFh FFh for the byte FFh itself), typed in UTF-8 and in each 8-bit codeset below. The keys
// go into line reads that echo onto a screen grid, as the console's line read does.

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "dosdiensten/codepage/cp437.h"
#include "dosdiensten/host/terminal/key_decoder.h"
#include "dosdiensten/host/terminal/screen_grid.h"
#include "dosdiensten/host/terminal/terminal_codeset.h"
#include "dosdiensten/line_editor.h"
#include "dosdiensten/screen_output.h"
#include "fuzz_check.h"
#include "fuzz_text.h"

namespace {

constexpr int kPause = -1;
constexpr uint8_t kEscape = 0x1B, kBackSpace = 0x08, kEnter = 0x0D, kLineFeed = 0x0A;

struct Key {
    uint8_t code, scan;
    bool operator==(const Key&) const = default;
};

std::string Describe(const std::vector<Key>& keys) {
    std::string out;
    char one[16];
    for (const Key& key : keys) {
        snprintf(one, sizeof one, " %02X/%02X", key.code, key.scan);
        out += one;
    }
    return out;
}

// Keys taken after every byte, or only when the decoder has no room left, as the terminal reads
// no more bytes than it has room for: the same keys either way.
std::vector<Key> Decode(const std::vector<int>& events, bool takeEachTime,
                        const host::TerminalCodeset& codeset) {
    host::KeyDecoder decoder;
    if (!codeset.Utf8())
        decoder.UseEightBitCodes(codeset.TypedCodes());
    std::vector<Key> keys;
    auto take = [&] {
        pc::KeyStroke key;
        while (decoder.TakeKey(key))
            keys.push_back({key.code, key.scan});
    };
    for (int event : events) {
        if (!takeEachTime && decoder.Room() == 0)
            take();
        if (event == kPause)
            decoder.Pause();
        else
            decoder.Feed(static_cast<uint8_t>(event));
        if (takeEachTime)
            take();
    }
    decoder.Pause();
    take();
    FUZZ_CHECK(!decoder.InSequence() && !decoder.HasKey(), "the decoder holds on after its pause");
    return keys;
}

// The code points of well-formed UTF-8, or false.
bool StrictUtf8(const std::vector<int>& events, std::vector<uint32_t>& codePoints) {
    for (size_t i = 0; i < events.size();) {
        if (events[i] == kPause)
            return false;
        const uint8_t lead = static_cast<uint8_t>(events[i++]);
        const int more = lead < 0x80                    ? 0
                         : lead >= 0xC2 && lead <= 0xDF ? 1
                         : lead >= 0xE0 && lead <= 0xEF ? 2
                         : lead >= 0xF0 && lead <= 0xF4 ? 3
                                                        : -1;
        if (more < 0)
            return false;
        uint32_t codePoint = more == 0 ? lead : lead & (0x3F >> more);
        for (int k = 0; k < more; ++k) {
            if (i >= events.size() || events[i] == kPause || (events[i] & 0xC0) != 0x80)
                return false;
            codePoint = codePoint << 6 | (events[i++] & 0x3F);
        }
        static constexpr uint32_t smallest[] = {0, 0x80, 0x800, 0x10000};
        if (codePoint < smallest[more] || codePoint > 0x10FFFF ||
            (codePoint >= 0xD800 && codePoint <= 0xDFFF))
            return false;
        codePoints.push_back(codePoint);
    }
    return true;
}

// The bytes typed in an 8-bit codeset, each as itself, or false where a pause comes.
bool Bytes(const std::vector<int>& events, std::vector<uint32_t>& bytes) {
    for (int event : events) {
        if (event == kPause)
            return false;
        bytes.push_back(static_cast<uint32_t>(event));
    }
    return true;
}

// The code page 437 code a character typed from 80h up stands for, or -1 for none. In an 8-bit
// codeset it is the code whose glyph goes out as that very byte.
int TypedCode(uint32_t character, const host::TerminalCodeset& codeset) {
    if (codeset.Utf8())
        return codepage::Cp437FromUnicode(character);
    const uint8_t code = codeset.TypedCode(static_cast<uint8_t>(character));
    if (code == 0)
        return -1;
    const host::GlyphBytes& glyph = codeset.Glyph(code);
    FUZZ_CHECK(glyph.length == 1 && static_cast<uint8_t>(glyph.bytes[0]) == character,
               "the byte %02X is typed as %02X, which goes out as %s", character, code,
               Printable(glyph.bytes, glyph.length).c_str());
    return code;
}

// Typed text with no escape sequence: each character as its key, Backspace as back space, and a
// character of no code in code page 437 as nothing.
void CheckText(const std::vector<int>& events, const std::vector<Key>& keys,
               const host::TerminalCodeset& codeset) {
    std::vector<uint32_t> characters;
    if (!(codeset.Utf8() ? StrictUtf8(events, characters) : Bytes(events, characters)))
        return;
    std::vector<Key> expected;
    for (uint32_t character : characters) {
        if (character == kEscape)
            return;
        if (character == 0x7F || character == kBackSpace) {
            expected.push_back({kBackSpace, 0x0E});
        } else if (character == 0) {
            expected.push_back({0, 0x03}); // Ctrl-@, an extended key on the PC
        } else if (character < 0x80) {
            const uint8_t scan = character == 0x09     ? 0x0F
                                 : character == kEnter ? 0x1C
                                 : character == ' '    ? 0x39
                                                       : 0;
            expected.push_back({static_cast<uint8_t>(character), scan});
        } else if (int code = TypedCode(character, codeset); code >= 0) {
            FUZZ_CHECK(code >= 0x80, "%X is the control code %02X", character, code);
            expected.push_back({static_cast<uint8_t>(code), 0});
        }
    }
    FUZZ_CHECK(keys == expected, "keys%s, expected%s", Describe(keys).c_str(), Describe(expected).c_str());
}

// The echo as the console shows it: through the console's cursor rules, one character at a time,
// onto a grid.
struct GridScreen {
    host::ScreenGrid& grid;
    pc::CellPosition ReadCursor() { return grid.Cursor(); }
    void SetCursor(pc::CellPosition position) { grid.SetCursor(position); }
    void PutCells(pc::CellPosition at, const uint8_t* characters, uint8_t count, uint8_t attribute) {
        grid.PutCells(at, characters, count, attribute);
    }
    void ScrollUp(uint8_t attribute) { grid.ScrollUp(attribute); }
    void Beep() {}
    void Present() {}
};

struct EchoScreen {
    host::ScreenGrid& grid;
    std::string echoed;
    void Echo(uint8_t character) {
        echoed += static_cast<char>(character);
        GridScreen screen{grid};
        ShowCharacters(screen, grid.Shape(), &character, 1, 0x07);
    }
};

// Lines read one after another from one buffer: each read may recall up to where the one before was
// consumed. The row being typed shows the line and blanks after it, the cursor at its end.
void CheckLineReads(const std::vector<Key>& keys) {
    host::ScreenGrid grid(2, 200);
    EchoScreen echo{grid, {}};
    uint8_t buffer[128] = {};
    LineEditor<EchoScreen> editor{buffer, echo, 0, 0};
    editor.Begin(0);
    for (const Key& key : keys) {
        echo.echoed.clear();
        const bool ended = editor.Key(key.code);
        const std::string& echoed = echo.echoed;
        for (char c : echoed)
            FUZZ_CHECK(static_cast<uint8_t>(c) >= 0x20 || c == kBackSpace ||
                           (ended && (c == kEnter || c == kLineFeed)),
                       "the key %02X echoed %s", key.code, Printable(echoed).c_str());
        FUZZ_CHECK(editor.length <= LineEditor<EchoScreen>::maximumLength, "a line of %u", editor.length);
        if (ended) {
            FUZZ_CHECK(buffer[editor.length] == kEnter && buffer[editor.length + 1] == kLineFeed &&
                           grid.Cursor().column == 0,
                       "a line of %u ended without CR LF", editor.length);
            editor.Begin(static_cast<uint8_t>(editor.length + 2));
            continue;
        }
        const pc::CellPosition cursor = grid.Cursor();
        FUZZ_CHECK(cursor.column == editor.length, "the cursor at column %u after a line of %u",
                   cursor.column, editor.length);
        for (uint8_t column = 0; column < 200; ++column) {
            const uint8_t shown = grid.At(cursor.row, column).character;
            const uint8_t line = column < editor.length ? buffer[column] : ' ';
            FUZZ_CHECK(shown == line, "column %u shows %02X, the line holds %02X", column, shown, line);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<int> events;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0xFF && !(i + 1 < size && data[i + 1] == 0xFF)) {
            events.push_back(kPause);
        } else {
            events.push_back(data[i]);
            i += data[i] == 0xFF;
        }
    }
    static const host::TerminalCodeset codesets[] = {
        host::TerminalCodeset(), host::TerminalCodeset::Named("ISO-8859-1"),
        host::TerminalCodeset::Named("KOI8-R"), host::TerminalCodeset::Named("ANSI_X3.4-1968")};
    for (const host::TerminalCodeset& codeset : codesets) {
        const std::vector<Key> keys = Decode(events, true, codeset);
        const std::vector<Key> bunched = Decode(events, false, codeset);
        FUZZ_CHECK(keys == bunched, "keys%s, taken in bunches%s", Describe(keys).c_str(),
                   Describe(bunched).c_str());
        for (const Key& key : keys) {
            FUZZ_CHECK(key.code != 0 || key.scan != 0, "a key with neither code nor scan code");
            FUZZ_CHECK(key.code < 0x80 || key.scan == 0, "the key %02X/%02X", key.code, key.scan);
        }
        CheckText(events, keys, codeset);
        CheckLineReads(keys);
    }
    return 0;
}
