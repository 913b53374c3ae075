#include "dosdiensten/host/terminal/terminal_plain.h"

namespace host {

PlainRenderer::PlainRenderer(uint8_t rows, uint8_t columns, int fd, const TerminalCodeset& codeset)
    : rows_(rows), columns_(columns), line_(columns, ' '), codeset_(codeset), output_(fd) {}

bool PlainRenderer::Blank(uint8_t code) const {
    const GlyphBytes& glyph = codeset_.Glyph(code);
    return glyph.length == 1 && glyph.bytes[0] == ' ';
}

void PlainRenderer::ShowRow(const Cell* cells) {
    uint8_t length = columns_;
    while (length > 0 && Blank(cells[length - 1].character))
        --length;
    uint8_t from = lineLength_;
    for (uint8_t column = 0; column < lineLength_; ++column) {
        const uint8_t code = column < length ? cells[column].character : ' ';
        if (code != line_[column] && !(Blank(code) && Blank(line_[column]))) {
            from = 0;
            break;
        }
    }
    if (from == 0 && lineLength_ > 0)
        output_.Put('\r');
    // Written again from the start, a shorter row still covers what the line showed.
    const uint8_t end = from == 0 && length < lineLength_ ? lineLength_ : length;
    for (uint8_t column = from; column < end; ++column) {
        const uint8_t code = column < length ? cells[column].character : ' ';
        const GlyphBytes& glyph = codeset_.Glyph(code);
        output_.Put(glyph.bytes, glyph.length);
        ++textSent_;
        line_[column] = code;
    }
    if (end > lineLength_)
        lineLength_ = end;
}

void PlainRenderer::EndRows(const ScreenGrid& grid, uint8_t end) {
    for (; nextRow_ < end; ++nextRow_) {
        ShowRow(grid.Row(nextRow_));
        output_.PutText("\r\n");
        lineLength_ = 0;
    }
}

void PlainRenderer::Update(ScreenGrid& grid) {
    const uint8_t cursorRow = grid.Cursor().row;
    if (cursorRow < nextRow_) {
        // The cursor went up, which the terminal cannot: what comes goes on below.
        if (lineLength_ > 0)
            output_.PutText("\r\n");
        lineLength_ = 0;
        nextRow_ = cursorRow;
    }
    EndRows(grid, cursorRow);
    grid.ForgetChanges();
}

void PlainRenderer::BeforeKeyWait(ScreenGrid& grid) {
    Update(grid);
    ShowRow(grid.Row(grid.Cursor().row));
}

void PlainRenderer::ScrollUp(ScreenGrid& grid) {
    // The line feed on the bottom row ends every row still open, the bottom one too.
    EndRows(grid, rows_);
    nextRow_ = rows_ - 1;
}

void PlainRenderer::Clear(uint8_t) {
    if (lineLength_ > 0)
        output_.PutText("\r\n");
    lineLength_ = 0;
    nextRow_ = 0;
}

void PlainRenderer::Beep() {
    output_.Put('\a');
}

void PlainRenderer::Finish(ScreenGrid& grid) {
    BeforeKeyWait(grid);
}

void PlainRenderer::Forget() {
    // A shell has written meanwhile and left its cursor on a line of its own.
    lineLength_ = 0;
}

} // namespace host
