#include "dosdiensten/host/terminal/terminal_renderer.h"

#include <string.h>

#include <algorithm>

#include "dosdiensten/codepage/cp437.h"
#include "dosdiensten/decimal_text.h"

namespace host {

namespace {

constexpr uint8_t kDefaultAttribute = 0x07;

// PC colour bits are blue 1, green 2, red 4; the terminal's are red 1, green 2, blue 4.
int TerminalColour(uint8_t pc) {
    return ((pc & 1) << 2) | (pc & 2) | ((pc & 4) >> 2);
}

size_t Digits(unsigned value) {
    return value < 10 ? 1 : value < 100 ? 2 : 3;
}

// The bytes of a cursor-forward by count columns.
size_t JumpCost(unsigned count) {
    return count == 1 ? 3 : 3 + Digits(count);
}

// A colour number of two digits after a separator.
size_t PutColour(char* out, int colour) {
    const DecimalText digits = DecimalTextOf(colour);
    out[0] = ';';
    memcpy(out + 1, digits.characters, digits.length);
    return 1u + digits.length;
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

TerminalRenderer::TerminalRenderer(uint8_t rows, uint8_t columns, int fd, const TerminalCodeset& codeset)
    : rows_(rows), columns_(columns), shown_(rows * columns, Shown{{' ', kDefaultAttribute}, false}),
      codeset_(codeset), output_(fd) {}

bool TerminalRenderer::ShowsBlanks(uint8_t from, uint8_t to) const {
    if (attribute_ < 0)
        return false;
    const Shown* shown = &shown_[row_ * columns_];
    for (uint8_t column = from; column < to; ++column) {
        if (!shown[column].known || shown[column].cell != Cell{' ', static_cast<uint8_t>(attribute_)})
            return false;
    }
    return true;
}

size_t TerminalRenderer::ForwardCost(uint8_t from, uint8_t to) const {
    if (from == to)
        return 0;
    const size_t jump = JumpCost(to - from);
    return static_cast<size_t>(to - from) <= jump && ShowsBlanks(from, to) ? to - from : jump;
}

void TerminalRenderer::Forward(uint8_t to) {
    const uint8_t count = to - column_;
    if (count == 0)
        return;
    // The blanks themselves where the terminal shows blanks there, not merely where they cost the
    // same as the jump.
    if (count <= JumpCost(count) && ShowsBlanks(column_, to)) {
        for (uint8_t i = 0; i < count; ++i)
            output_.Put(' ');
    } else {
        output_.PutText("\x1b[");
        if (count > 1)
            output_.PutNumber(count);
        output_.Put('C');
    }
    column_ = to;
}

void TerminalRenderer::MoveTo(uint8_t row, uint8_t column) {
    if (cursorKnown_ && !wrapPending_ && row_ == row && column_ == column)
        return;
    enum class Way { Position, Forward, Return, ReturnAndLineFeed } way = Way::Position;
    size_t best = 4 + Digits(row + 1u) + Digits(column + 1u);
    if (cursorKnown_ && row == row_) {
        if (!wrapPending_ && column > column_ && ForwardCost(column_, column) < best) {
            way = Way::Forward;
            best = ForwardCost(column_, column);
        }
        if (1 + ForwardCost(0, column) < best)
            way = Way::Return;
    } else if (cursorKnown_ && row == row_ + 1) {
        // The carriage return also ends a wrap that the terminal may keep pending from the last
        // column, which some terminals carry across a bare line feed.
        const uint8_t keptRow = row_;
        row_ = row; // the blanks counted are the next row's
        if (2 + ForwardCost(0, column) < best)
            way = Way::ReturnAndLineFeed;
        row_ = keptRow;
    }
    switch (way) {
    case Way::Position:
        output_.PutText("\x1b[");
        output_.PutNumber(row + 1u);
        output_.Put(';');
        output_.PutNumber(column + 1u);
        output_.Put('H');
        column_ = column;
        break;
    case Way::Forward:
        Forward(column);
        break;
    case Way::Return:
        output_.Put('\r');
        column_ = 0;
        Forward(column);
        break;
    case Way::ReturnAndLineFeed:
        output_.PutText("\r\n");
        row_ = row;
        column_ = 0;
        Forward(column);
        break;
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
    const GlyphBytes& glyph = codeset_.Glyph(cell.character);
    output_.Put(glyph.bytes, glyph.length);
    ++textSent_;
    if (column_ + 1 == columns_)
        wrapPending_ = true;
    else
        ++column_;
}

void TerminalRenderer::SendChanges(ScreenGrid& grid) {
    for (uint8_t row = 0; row < rows_; ++row) {
        if (!grid.RowChanged(row))
            continue;
        const Cell* cells = grid.Row(row);
        Shown* shown = &shown_[row * columns_];
        for (uint8_t column = 0; column < columns_; ++column) {
            if (shown[column].known && shown[column].cell == cells[column])
                continue;
            MoveTo(row, column);
            Send(cells[column]);
            shown[column] = Shown{cells[column], true};
        }
    }
    grid.ForgetChanges();
}

void TerminalRenderer::PlaceCursor(const ScreenGrid& grid) {
    const pc::CellPosition cursor = grid.Cursor();
    MoveTo(cursor.row, cursor.column);
}

void TerminalRenderer::ScrollUp(ScreenGrid& grid) {
    SendChanges(grid);
    // The line feed on the bottom row is the terminal's own scroll, in its default colours so that
    // the new row is blank in them; the carriage return before it ends a pending wrap.
    MoveTo(rows_ - 1, 0);
    UseAttribute(kDefaultAttribute);
    output_.Put('\n');
    memmove(shown_.data(), shown_.data() + columns_, (rows_ - 1u) * columns_ * sizeof(Shown));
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

void TerminalRenderer::Finish(ScreenGrid& grid) {
    Update(grid);
    UseAttribute(kDefaultAttribute);
}

} // namespace host
