#include "dosdiensten/host/terminal_renderer.h"

#include <algorithm>

#include "dosdiensten/host/cp437.h"

namespace host {

namespace {

constexpr uint8_t kDefaultAttribute = 0x07;

// PC colour bits are blue 1, green 2, red 4; the terminal's are red 1, green 2, blue 4.
int TerminalColour(uint8_t pc) {
    return ((pc & 1) << 2) | (pc & 2) | ((pc & 4) >> 2);
}

// A colour number of two digits after a separator.
size_t PutColour(char* out, int colour) {
    out[0] = ';';
    out[1] = static_cast<char>('0' + colour / 10);
    out[2] = static_cast<char>('0' + colour % 10);
    return 3;
}

} // namespace

size_t SelectGraphicRendition(uint8_t attribute, char (&sequence)[kLongestRendition]) {
    size_t length = 0;
    for (char c : {'\x1b', '[', '0'})
        sequence[length++] = c;
    if (attribute != kDefaultAttribute) {
        if (attribute & 0x80) {
            sequence[length++] = ';';
            sequence[length++] = '5';
        }
        const uint8_t foreground = attribute & 0x0F;
        length += PutColour(sequence + length, (foreground & 8 ? 90 : 30) + TerminalColour(foreground & 7));
        length += PutColour(sequence + length, 40 + TerminalColour((attribute >> 4) & 7));
    }
    sequence[length++] = 'm';
    return length;
}

TerminalRenderer::TerminalRenderer(uint8_t rows, uint8_t columns, int fd)
    : rows_(rows), columns_(columns), shown_(rows * columns, Shown{{' ', kDefaultAttribute}, false}),
      output_(fd) {}

void TerminalRenderer::MoveTo(uint8_t row, uint8_t column) {
    if (cursorKnown_ && !wrapPending_ && row_ == row && column_ == column)
        return;
    if (cursorKnown_ && row == row_ && column == 0) {
        output_.Put('\r');
    } else if (cursorKnown_ && row == row_ + 1 && column == 0) {
        // The carriage return also ends a wrap that the terminal may keep pending from the last
        // column, which some terminals carry across a bare line feed.
        output_.PutText("\r\n");
    } else {
        output_.PutText("\x1b[");
        output_.PutNumber(row + 1u);
        output_.Put(';');
        output_.PutNumber(column + 1u);
        output_.Put('H');
    }
    cursorKnown_ = true;
    wrapPending_ = false;
    row_ = row;
    column_ = column;
}

void TerminalRenderer::UseAttribute(uint8_t attribute) {
    if (attribute_ == attribute)
        return;
    char sequence[kLongestRendition];
    output_.Put(sequence, SelectGraphicRendition(attribute, sequence));
    attribute_ = attribute;
}

void TerminalRenderer::Send(Cell cell) {
    UseAttribute(cell.attribute);
    char bytes[4];
    output_.Put(bytes, EncodeUtf8(Cp437Glyph(cell.character), bytes));
    if (column_ + 1 == columns_)
        wrapPending_ = true;
    else
        ++column_;
}

void TerminalRenderer::SendChanges(ScreenGrid& grid) {
    for (uint8_t row = 0; row < rows_; ++row) {
        if (!grid.RowChanged(row))
            continue;
        for (uint8_t column = 0; column < columns_; ++column) {
            Shown& shown = shown_[row * columns_ + column];
            const Cell cell = grid.At(row, column);
            if (shown.known && shown.cell == cell)
                continue;
            MoveTo(row, column);
            Send(cell);
            shown = Shown{cell, true};
        }
    }
    grid.ForgetChanges();
}

void TerminalRenderer::PlaceCursor(const ScreenGrid& grid) {
    const pc::CellPosition cursor = grid.Cursor();
    MoveTo(cursor.row, cursor.column);
}

void TerminalRenderer::ScrollUp() {
    // The line feed on the bottom row is the terminal's own scroll, in its default colours so that
    // the new row is blank in them; the carriage return before it ends a pending wrap.
    MoveTo(rows_ - 1, 0);
    UseAttribute(kDefaultAttribute);
    output_.Put('\n');
    std::copy(shown_.begin() + columns_, shown_.end(), shown_.begin());
    std::fill(shown_.end() - columns_, shown_.end(), Shown{{' ', kDefaultAttribute}, true});
}

void TerminalRenderer::Clear(uint8_t attribute) {
    UseAttribute(kDefaultAttribute);
    output_.PutText("\x1b[H\x1b[2J");
    cursorKnown_ = true;
    wrapPending_ = false;
    row_ = 0;
    column_ = 0;
    // The terminal blanks in its default colours; cells of any other attribute are sent anew.
    for (Shown& shown : shown_)
        shown = Shown{{' ', kDefaultAttribute}, attribute == kDefaultAttribute};
}

void TerminalRenderer::Beep() {
    output_.Put('\a');
}

void TerminalRenderer::Forget() {
    for (Shown& shown : shown_)
        shown.known = false;
    cursorKnown_ = false;
    wrapPending_ = false;
    attribute_ = -1;
}

void TerminalRenderer::Finish() {
    UseAttribute(kDefaultAttribute);
}

} // namespace host
