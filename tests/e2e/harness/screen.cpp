/*
 * Wraps a libvterm terminal so that tests can inspect what a program has drawn. Bytes enter
 * through Feed; while libvterm parses them it calls back into ScreenCallbacks, which stores
 * scrolled-off rows, bells, replies and the alternate-screen state in the Screen. Cells and the
 * cursor are not mirrored but asked of libvterm at each query.
 */
#include "harness/screen.h"

#include <vterm.h>

#include <sstream>

namespace e2e {

// Encodes one code point in one to four bytes, six bits in each continuation byte. U+2500 takes
// the three-byte branch: 0xE0 | 2, 0x80 | 0x14, 0x80 | 0, so E2 94 80.
std::string Utf8(uint32_t c) {
    std::string s;
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x800) {
        s += static_cast<char>(0xC0 | (c >> 6));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        s += static_cast<char>(0xE0 | (c >> 12));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (c >> 18));
        s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
    return s;
}

namespace {

std::string CellText(const VTermScreenCell& cell) {
    // libvterm marks the second column of a double-width character with -1. It reads as a blank
    // here, like an empty cell.
    if (cell.chars[0] == 0 || cell.chars[0] == static_cast<uint32_t>(-1))
        return " ";
    std::string text;
    // The entries after the first are combining characters that belong to the same cell.
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i)
        text += Utf8(cell.chars[i]);
    return text;
}

std::string TrimRight(std::string text) {
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

} // namespace

struct ScreenCallbacks {
    static int PushLine(int columns, const VTermScreenCell* cells, void* user) {
        std::string line;
        for (int i = 0; i < columns; ++i)
            line += CellText(cells[i]);
        // The row is stored as text because the cells belong to libvterm and are about to be
        // reused.
        static_cast<Screen*>(user)->scrolledOff_.push_back(TrimRight(line));
        return 1;
    }
    static int SetProperty(VTermProp property, VTermValue* value, void* user) {
        if (property == VTERM_PROP_ALTSCREEN)
            static_cast<Screen*>(user)->alternate_ = value->boolean;
        return 1;
    }
    static int Bell(void* user) {
        ++static_cast<Screen*>(user)->bells_;
        return 1;
    }
    static void Output(const char* bytes, size_t length, void* user) {
        static_cast<Screen*>(user)->replies_.append(bytes, length);
    }
};

namespace {
// The entries are positional, in the order damage, moverect, movecursor, settermprop, bell,
// resize, sb_pushline, sb_popline. A null entry means the event is not reported.
const VTermScreenCallbacks screenCallbacks = {
    nullptr,
    nullptr,
    nullptr,
    ScreenCallbacks::SetProperty,
    ScreenCallbacks::Bell,
    nullptr,
    ScreenCallbacks::PushLine,
    nullptr,
};
} // namespace

Screen::Screen(int rows, int columns, bool utf8) : rows_(rows), columns_(columns) {
    vterm_ = vterm_new(rows, columns);
    vterm_set_utf8(vterm_, utf8 ? 1 : 0);
    vterm_output_set_callback(vterm_, ScreenCallbacks::Output, this);
    screen_ = vterm_obtain_screen(vterm_);
    // Both registrations hand libvterm this object's address, so the Screen must stay where it is;
    // its copying is deleted.
    vterm_screen_set_callbacks(screen_, &screenCallbacks, this);
    // Without this libvterm has no second buffer and ignores a program's switch to the alternate
    // screen.
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_reset(screen_, 1);
}

Screen::~Screen() {
    // This frees the screen layer too, so screen_ needs no release of its own.
    vterm_free(vterm_);
}

void Screen::Feed(std::string_view bytes) {
    if (bytes.empty())
        return;
    received_.append(bytes);
    vterm_input_write(vterm_, bytes.data(), bytes.size());
    vterm_screen_flush_damage(screen_);
}

std::string Screen::TakeReplies() {
    std::string replies;
    // The swap empties the store, so a reply is handed out once and not typed to the program
    // again.
    replies.swap(replies_);
    return replies;
}

namespace {

std::string ColourText(const VTermColor& colour, bool isDefault) {
    // Tested first because a default colour also carries an index or RGB value.
    if (isDefault)
        return "default";
    if (VTERM_COLOR_IS_INDEXED(&colour))
        return "index " + std::to_string(colour.indexed.idx);
    return "rgb " + std::to_string(colour.rgb.red) + " " + std::to_string(colour.rgb.green) + " " +
           std::to_string(colour.rgb.blue);
}

} // namespace

ScreenCell Screen::Cell(int row, int column) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
    ScreenCell result;
    result.text = CellText(cell);
    result.defaultColours = VTERM_COLOR_IS_DEFAULT_FG(&cell.fg) && VTERM_COLOR_IS_DEFAULT_BG(&cell.bg);
    result.plain = !cell.attrs.bold && !cell.attrs.underline && !cell.attrs.blink && !cell.attrs.reverse &&
                   !cell.attrs.italic;
    // Bold text on palette entry 4 gives "fg default, bg index 4, bold".
    result.style = "fg " + ColourText(cell.fg, VTERM_COLOR_IS_DEFAULT_FG(&cell.fg)) + ", bg " +
                   ColourText(cell.bg, VTERM_COLOR_IS_DEFAULT_BG(&cell.bg)) + (cell.attrs.bold ? ", bold" : "") +
                   (cell.attrs.underline ? ", underline" : "") + (cell.attrs.blink ? ", blink" : "") +
                   (cell.attrs.reverse ? ", reverse" : "") + (cell.attrs.italic ? ", italic" : "");
    return result;
}

std::string Screen::RowPadded(int row) const {
    std::string text;
    // A row outside the screen gives an empty text, which Row passes on.
    if (row < 0 || row >= rows_)
        return text;
    for (int column = 0; column < columns_; ++column)
        text += Cell(row, column).text;
    return text;
}

std::string Screen::Row(int row) const {
    return TrimRight(RowPadded(row));
}

CursorPosition Screen::Cursor() const {
    VTermPos position;
    vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
    return {position.row, position.col};
}

std::string Screen::Dump() const {
    std::ostringstream out;
    CursorPosition cursor = Cursor();
    out << "screen " << columns_ << "x" << rows_ << ", cursor at row " << cursor.row << " column "
        << cursor.column << ", " << scrolledOff_.size() << " rows scrolled off the top"
        << (alternate_ ? ", alternate screen active" : "") << "\n";
    for (int row = 0; row < rows_; ++row) {
        out << (row < 10 ? " " : "") << row << " |" << Row(row) << "|\n";
    }
    return out.str();
}

} // namespace e2e
