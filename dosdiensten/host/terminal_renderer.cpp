#include "dosdiensten/host/terminal_renderer.h"

#include "dosdiensten/host/cp437.h"

namespace host {

namespace {

constexpr uint8_t kDefaultAttribute = 0x07;

// PC colour bits are blue 1, green 2, red 4; the terminal's are red 1, green 2, blue 4.
int TerminalColour(uint8_t pc) {
    return ((pc & 1) << 2) | (pc & 2) | ((pc & 4) >> 2);
}

void AppendNumber(std::string& out, unsigned value) {
    char digits[10];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (count > 0)
        out += digits[--count];
}

} // namespace

std::string SelectGraphicRendition(uint8_t attribute) {
    if (attribute == kDefaultAttribute)
        return "\x1b[0m";
    std::string out = "\x1b[0";
    if (attribute & 0x80)
        out += ";5";
    const uint8_t foreground = attribute & 0x0F;
    out += ';';
    AppendNumber(out, (foreground & 8 ? 90 : 30) + TerminalColour(foreground & 7));
    out += ';';
    AppendNumber(out, 40 + TerminalColour((attribute >> 4) & 7));
    out += 'm';
    return out;
}

TerminalRenderer::TerminalRenderer(uint8_t rows, uint8_t columns)
    : rows_(rows), columns_(columns), shown_(rows * columns, Shown{{' ', kDefaultAttribute}, false}) {}

void TerminalRenderer::MoveTo(uint8_t row, uint8_t column) {
    if (cursorKnown_ && !wrapPending_ && row_ == row && column_ == column)
        return;
    if (cursorKnown_ && row == row_ && column == 0) {
        output_ += '\r';
    } else if (cursorKnown_ && row == row_ + 1 && column == 0) {
        // The carriage return also ends a wrap that the terminal may keep pending from the last
        // column, which some terminals carry across a bare line feed.
        output_ += "\r\n";
    } else {
        output_ += "\x1b[";
        AppendNumber(output_, row + 1u);
        output_ += ';';
        AppendNumber(output_, column + 1u);
        output_ += 'H';
    }
    cursorKnown_ = true;
    wrapPending_ = false;
    row_ = row;
    column_ = column;
}

void TerminalRenderer::UseAttribute(uint8_t attribute) {
    if (attribute_ == attribute)
        return;
    output_ += SelectGraphicRendition(attribute);
    attribute_ = attribute;
}

void TerminalRenderer::Send(Cell cell) {
    UseAttribute(cell.attribute);
    char bytes[4];
    output_.append(bytes, EncodeUtf8(Cp437Glyph(cell.character), bytes));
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
    output_ += '\n';
    shown_.erase(shown_.begin(), shown_.begin() + columns_);
    shown_.insert(shown_.end(), columns_, Shown{{' ', kDefaultAttribute}, true});
}

void TerminalRenderer::Clear(uint8_t attribute) {
    UseAttribute(kDefaultAttribute);
    output_ += "\x1b[H\x1b[2J";
    cursorKnown_ = true;
    wrapPending_ = false;
    row_ = 0;
    column_ = 0;
    // The terminal blanks in its default colours; cells of any other attribute are sent anew.
    for (Shown& shown : shown_)
        shown = Shown{{' ', kDefaultAttribute}, attribute == kDefaultAttribute};
}

void TerminalRenderer::Beep() {
    output_ += '\a';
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
