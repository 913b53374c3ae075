// The screen grid and the terminal renderers: the input is the screen's shape and the terminal's
// codeset, then steps on the grid (characters through the console's cursor rules, cells, the cursor,
// scrolls, clears, beeps, frames). After each frame the renderer's output is looked at byte by byte
// and fed to a terminal emulator (libvterm, in UTF-8 or 8-bit mode as the codeset is) whose screen
// must then show the grid: every cell, its colours, the cursor, and the rows scrolled off in order.
// The same steps go to the plain renderer of TERM=dumb, whose output is looked at byte by byte.

#include <stddef.h>
#include <stdint.h>
#include <sys/mman.h>
#include <unistd.h>
#include <vterm.h>

#include <string>
#include <vector>

#include "dosdiensten/codepage/cp437.h"
#include "dosdiensten/host/terminal/screen_grid.h"
#include "dosdiensten/host/terminal/terminal_codeset.h"
#include "dosdiensten/host/terminal/terminal_plain.h"
#include "dosdiensten/host/terminal/terminal_renderer.h"
#include "dosdiensten/screen_output.h"
#include "fuzz_check.h"
#include "fuzz_text.h"

namespace {

// The codesets the renderers write in: UTF-8, and 8-bit ones through iconv, whose bytes 80h-9Fh are
// printable (CP1252) or box-drawing glyphs (KOI8-R) and must still never reach an 8-bit terminal.
const host::TerminalCodeset& CodesetNumber(uint8_t number) {
    static const host::TerminalCodeset codesets[] = {
        host::TerminalCodeset(), host::TerminalCodeset::Named("ISO-8859-1"),
        host::TerminalCodeset::Named("CP1252"), host::TerminalCodeset::Named("KOI8-R"),
        host::TerminalCodeset::Named("ANSI_X3.4-1968")};
    return codesets[number % (sizeof codesets / sizeof codesets[0])];
}

constexpr uint8_t kEscape = 0x1B;

// The output from a place on, for a failure message.
std::string Near(const std::string& output, size_t at) {
    return Printable(output.data() + at, output.size() - at < 12 ? output.size() - at : 12);
}

// Only the renderer's own sequences (CSI with digits and ";" ending in H, J, m or C; none from the
// plain renderer) and CR, LF and BEL are control bytes; the text between them is well-formed UTF-8
// with no C1 control (U+0080-U+009F), or in an 8-bit codeset no byte 80h-9Fh at all.
void CheckBytes(const std::string& output, bool utf8, bool sequences) {
    for (size_t i = 0; i < output.size();) {
        const uint8_t byte = static_cast<uint8_t>(output[i]);
        if (byte == kEscape && sequences) {
            FUZZ_CHECK(i + 1 < output.size() && output[i + 1] == '[', "an escape of no CSI at %s",
                       Near(output, i).c_str());
            size_t end = i + 2;
            while (end < output.size() && ((output[end] >= '0' && output[end] <= '9') || output[end] == ';'))
                ++end;
            FUZZ_CHECK(end < output.size() && (output[end] == 'H' || output[end] == 'J' ||
                                               output[end] == 'm' || output[end] == 'C'),
                       "a sequence not the renderer's at %s", Near(output, i).c_str());
            i = end + 1;
            continue;
        }
        if (byte < 0x20 || byte == 0x7F) {
            FUZZ_CHECK(byte == '\r' || byte == '\n' || byte == '\a', "the control byte %02X at %s", byte,
                       Near(output, i).c_str());
            ++i;
            continue;
        }
        if (!utf8) {
            FUZZ_CHECK(byte < 0x80 || byte > 0x9F, "the byte %02X at %s", byte, Near(output, i).c_str());
            ++i;
            continue;
        }
        const int more = byte < 0x80                    ? 0
                         : byte >= 0xC2 && byte <= 0xDF ? 1
                         : byte >= 0xE0 && byte <= 0xEF ? 2
                         : byte >= 0xF0 && byte <= 0xF4 ? 3
                                                        : -1;
        FUZZ_CHECK(more >= 0, "no UTF-8 at %s", Near(output, i).c_str());
        uint32_t codePoint = more == 0 ? byte : byte & (0x3F >> more);
        for (int k = 1; k <= more; ++k) {
            FUZZ_CHECK(i + k < output.size() && (output[i + k] & 0xC0) == 0x80, "a cut UTF-8 character at %s",
                       Near(output, i).c_str());
            codePoint = codePoint << 6 | (output[i + k] & 0x3F);
        }
        static constexpr uint32_t smallest[] = {0, 0x80, 0x800, 0x10000};
        FUZZ_CHECK(codePoint >= smallest[more] && codePoint <= 0x10FFFF &&
                       !(codePoint >= 0xD800 && codePoint <= 0xDFFF),
                   "malformed UTF-8 at %s", Near(output, i).c_str());
        FUZZ_CHECK(codePoint < 0x80 || codePoint > 0x9F, "the C1 control U+%04X at %s", codePoint,
                   Near(output, i).c_str());
        i += 1 + more;
    }
}

// PC colour bits are blue 1, green 2, red 4; the terminal's are red 1, green 2, blue 4.
int TerminalColour(int pc) {
    return ((pc & 1) << 2) | (pc & 2) | ((pc & 4) >> 2);
}

// libvterm's 8-bit mode knows no upper half of a character set: it shows a byte from A0h up as its
// lower seven bits, and drops FFh as it drops DEL, where a real terminal shows a character. The
// emulator gets FEh for it.
constexpr uint8_t kDropped = 0xFF, kInstead = 0xFE;

// What the emulator shows for the glyph of a code: its character in UTF-8; in 8-bit mode the
// glyph's one byte as libvterm shows it.
uint32_t Shown(const host::TerminalCodeset& codeset, uint8_t code) {
    if (codeset.Utf8())
        return codepage::Cp437Glyph(code);
    const host::GlyphBytes& glyph = codeset.Glyph(code);
    FUZZ_CHECK(glyph.length == 1, "the code %02X goes out as %s in an 8-bit codeset", code,
               Printable(glyph.bytes, glyph.length).c_str());
    const uint8_t byte = static_cast<uint8_t>(glyph.bytes[0]);
    return (byte == kDropped ? kInstead : byte) & 0x7F;
}

class Emulator {
  public:
    Emulator(int rows, int columns, const host::TerminalCodeset& codeset)
        : rows_(rows), columns_(columns), codeset_(codeset) {
        vterm_ = vterm_new(rows, columns);
        vterm_set_utf8(vterm_, codeset.Utf8() ? 1 : 0);
        screen_ = vterm_obtain_screen(vterm_);
        callbacks_.sb_pushline = PushLine;
        vterm_screen_set_callbacks(screen_, &callbacks_, this);
        vterm_screen_reset(screen_, 1);
    }
    ~Emulator() { vterm_free(vterm_); }

    void Feed(std::string bytes) {
        if (!codeset_.Utf8())
            for (char& byte : bytes)
                if (static_cast<uint8_t>(byte) == kDropped)
                    byte = static_cast<char>(kInstead);
        if (!bytes.empty())
            vterm_input_write(vterm_, bytes.data(), bytes.size());
    }

    // The terminal's screen as the grid holds it, and the rows scrolled off as those that left it.
    void CheckShows(const host::ScreenGrid& grid, const std::vector<std::vector<host::Cell>>& left) const {
        for (int row = 0; row < rows_; ++row)
            for (int column = 0; column < columns_; ++column) {
                VTermScreenCell cell{};
                vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
                CheckCell(cell, grid.At(static_cast<uint8_t>(row), static_cast<uint8_t>(column)), row,
                          column);
            }
        VTermPos cursor;
        vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &cursor);
        FUZZ_CHECK(cursor.row == grid.Cursor().row && cursor.col == grid.Cursor().column,
                   "the terminal's cursor at %d,%d, the grid's at %u,%u", cursor.row, cursor.col,
                   grid.Cursor().row, grid.Cursor().column);
        // libvterm blanks a screen of one row without keeping the row in its scroll-back.
        if (rows_ == 1)
            return;
        FUZZ_CHECK(scrolledOff_.size() == left.size(), "%zu rows scrolled off the terminal, %zu off the grid",
                   scrolledOff_.size(), left.size());
        for (size_t i = 0; i < left.size(); ++i)
            for (int column = 0; column < columns_; ++column)
                FUZZ_CHECK(Glyph(scrolledOff_[i][column]) == Shown(codeset_, left[i][column].character),
                           "scrolled-off row %zu, column %d: U+%04X for %02X", i, column,
                           Glyph(scrolledOff_[i][column]), left[i][column].character);
    }

  private:
    static uint32_t Glyph(const VTermScreenCell& cell) {
        return cell.chars[0] == 0 || cell.chars[0] == static_cast<uint32_t>(-1) ? ' ' : cell.chars[0];
    }

    void CheckCell(const VTermScreenCell& cell, host::Cell expected, int row, int column) const {
        FUZZ_CHECK(Glyph(cell) == Shown(codeset_, expected.character) && cell.chars[1] == 0 &&
                       cell.width == 1,
                   "%d,%d shows U+%04X, the grid holds %02X", row, column, Glyph(cell), expected.character);
        const uint8_t attribute = expected.attribute;
        bool colours;
        if (attribute == 0x07) {
            colours = VTERM_COLOR_IS_DEFAULT_FG(&cell.fg) && VTERM_COLOR_IS_DEFAULT_BG(&cell.bg);
        } else {
            const int foreground = (attribute & 8 ? 8 : 0) + TerminalColour(attribute & 7);
            colours = VTERM_COLOR_IS_INDEXED(&cell.fg) && cell.fg.indexed.idx == foreground &&
                      VTERM_COLOR_IS_INDEXED(&cell.bg) &&
                      cell.bg.indexed.idx == TerminalColour((attribute >> 4) & 7);
        }
        FUZZ_CHECK(colours && cell.attrs.blink == ((attribute & 0x80) != 0) && !cell.attrs.bold &&
                       !cell.attrs.reverse && !cell.attrs.underline,
                   "%d,%d is not shown in the colours of %02X", row, column, attribute);
    }

    static int PushLine(int columns, const VTermScreenCell* cells, void* user) {
        static_cast<Emulator*>(user)->scrolledOff_.emplace_back(cells, cells + columns);
        return 1;
    }

    int rows_, columns_;
    const host::TerminalCodeset& codeset_;
    VTerm* vterm_;
    VTermScreen* screen_;
    VTermScreenCallbacks callbacks_{};
    std::vector<std::vector<VTermScreenCell>> scrolledOff_;
};

class Input {
  public:
    Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool More() const { return at_ < size_; }
    uint8_t Next() { return at_ < size_ ? data_[at_++] : 0; }

  private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

// The renderers' descriptor: a file in memory, which never blocks a write as a full pipe would.
class TerminalBytes {
  public:
    TerminalBytes() : fd_(memfd_create("terminal", MFD_CLOEXEC)) {
        FUZZ_CHECK(fd_ >= 0, "no memory file for the terminal's bytes");
    }
    int Fd() const { return fd_; }
    // What has been written since the last take.
    std::string Take() {
        const off_t end = lseek(fd_, 0, SEEK_CUR);
        std::string bytes(static_cast<size_t>(end), '\0');
        FUZZ_CHECK(pread(fd_, bytes.data(), bytes.size(), 0) == end, "the terminal's bytes cannot be read");
        FUZZ_CHECK(ftruncate(fd_, 0) == 0 && lseek(fd_, 0, SEEK_SET) == 0, "the terminal's bytes stay");
        return bytes;
    }

  private:
    int fd_;
};

// The steps on a grid as the console takes them, with a display that mirrors it; `show` looks at
// what the display wrote after each frame, `scrolling` at the grid before each scroll.
template <class Show, class Scrolling>
void Play(Input input, host::ScreenGrid& grid, host::TerminalDisplay& display, Show show,
          Scrolling scrolling) {
    // As the console's teletype does: a scroll goes to the display before the grid moves, a bell
    // after the pending frame.
    struct Screen {
        host::ScreenGrid& grid;
        host::TerminalDisplay& display;
        Scrolling& scrolling;
        pc::CellPosition ReadCursor() { return grid.Cursor(); }
        void SetCursor(pc::CellPosition position) { grid.SetCursor(position); }
        void PutCells(pc::CellPosition at, const uint8_t* characters, uint8_t count, uint8_t attribute) {
            grid.PutCells(at, characters, count, attribute);
        }
        void ScrollUp(uint8_t attribute) {
            scrolling();
            display.ScrollUp(grid);
            grid.ScrollUp(attribute);
        }
        void Beep() {
            display.Update(grid);
            display.Beep();
        }
        void Present() {}
    } screen{grid, display, scrolling};
    const pc::ScreenShape shape = grid.Shape();

    while (input.More()) {
        const uint8_t step = input.Next();
        switch (step % 8) {
        case 0:
        case 1: { // the most common step: characters through the cursor rules, in one run or one by one
            const uint8_t attribute = input.Next();
            uint8_t characters[8];
            uint8_t count = 0;
            while (count < 1 + step / 8 % 8 && input.More())
                characters[count++] = input.Next();
            if (step & 0x40) {
                for (uint8_t i = 0; i < count; ++i)
                    ShowCharacters(screen, shape, &characters[i], 1, attribute);
            } else {
                ShowCharacters(screen, shape, characters, count, attribute);
            }
            break;
        }
        case 2: {
            const uint8_t row = input.Next(), column = input.Next(), attribute = input.Next();
            uint8_t characters[32];
            uint8_t count = 0;
            while (count < step / 8 && input.More())
                characters[count++] = input.Next();
            grid.PutCells({static_cast<uint8_t>(row % (shape.rows + 1)),
                           static_cast<uint8_t>(column % (shape.columns + 1))},
                          characters, count, attribute);
            break;
        }
        case 3: {
            const uint8_t row = input.Next(), column = input.Next();
            grid.SetCursor({row, column});
            break;
        }
        case 4:
            screen.ScrollUp(input.Next());
            break;
        case 5: {
            const uint8_t attribute = input.Next();
            grid.Fill(attribute);
            display.Clear(attribute);
            break;
        }
        case 6:
            if (step & 8)
                display.Beep();
            if (step & 16)
                display.BeforeKeyWait(grid);
            else
                display.Update(grid);
            show();
            break;
        case 7: // someone else wrote on the terminal: everything is sent anew
            display.Forget();
            grid.MarkAllChanged();
            display.Update(grid);
            show();
            break;
        }
    }
    display.Finish(grid);
    show();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input input(data, size);
    const uint8_t rows = 1 + input.Next() % 12;
    const uint8_t shapeByte = input.Next();
    // At least two columns: libvterm keeps a pending wrap across a carriage return that leaves the
    // cursor where it is, which on a screen of one column is every one.
    const uint8_t columns = shapeByte >= 0xF0 ? 80 + shapeByte % 16 * 11 : 2 + shapeByte % 40;
    const host::TerminalCodeset& codeset = CodesetNumber(input.Next());
    static TerminalBytes bytes;

    {
        host::ScreenGrid grid(rows, columns);
        host::TerminalRenderer renderer(rows, columns, bytes.Fd(), codeset);
        Emulator terminal(rows, columns, codeset);
        std::vector<std::vector<host::Cell>> left; // the grid's rows that scrolled off, in order
        Play(
            input, grid, renderer,
            [&] {
                renderer.Flush();
                const std::string output = bytes.Take();
                CheckBytes(output, codeset.Utf8(), true);
                terminal.Feed(output);
                terminal.CheckShows(grid, left);
            },
            [&] { left.emplace_back(grid.Row(0), grid.Row(0) + columns); });
    }
    {
        host::ScreenGrid grid(rows, columns);
        host::PlainRenderer plain(rows, columns, bytes.Fd(), codeset);
        Play(
            input, grid, plain,
            [&] {
                plain.Flush();
                CheckBytes(bytes.Take(), codeset.Utf8(), false);
            },
            [] {});
    }
    return 0;
}
