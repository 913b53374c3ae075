/*
 * Writes the screen grid as plain text, one whole screen at a time. OpenFromEnvironment has to
 * come first: it makes the buffer and sets keepingScreens last, so the hooks reach WriteSlow only
 * once file and buffer exist. WriteSlow then fills that one buffer from its start on each call.
 */
#include "dosdiensten/host/system/descriptors.h"
#include "dosdiensten/host/terminal/screen_file.h"

#include <errno.h>
#include <string.h>
#include <unistd.h>

#include <memory>

#include "dosdiensten/codepage/cp437.h"
#include "dosdiensten/decimal_text.h"
#include "dosdiensten/host/terminal/kept_file.h"

namespace host {

bool keepingScreens;

namespace screens {

namespace {

int screenFd = -1;
// One screen's text: a heading of its own, and each row at most three bytes a cell and a line end.
constexpr size_t kHeadingRoom = 64;
std::unique_ptr<char[]> text;
size_t room;

void WriteAll(const char* bytes, size_t count) {
    (void)host::WriteAll(screenFd, bytes, count);
}

} // namespace

void OpenFromEnvironment(pc::ScreenShape shape) {
    screenFd = OpenFileNamedBy("DOSDIENSTEN_SCREEN");
    if (screenFd < 0)
        return;
    // For 25 rows of 80 columns: 64 + 25 * 241 = 6089 bytes. A grid written later must be no
    // larger than this shape.
    room = kHeadingRoom + static_cast<size_t>(shape.rows) * (3u * shape.columns + 1);
    text = std::make_unique<char[]>(room);
    keepingScreens = true;
}

void WriteSlow(const ScreenGrid& grid, const char* heading, int number) {
    if (screenFd < 0)
        return;
    char* out = text.get();
    out = stpcpy(out, heading);
    // A negative number means the heading is already whole; otherwise the digits and " --"
    // complete it.
    if (number >= 0) {
        const DecimalText digits = UnsignedDecimalTextOf(static_cast<uint32_t>(number));
        memcpy(out, digits.characters, digits.length);
        out = stpcpy(out + digits.length, " --");
    }
    *out++ = '\n';
    const pc::ScreenShape shape = grid.Shape();
    for (uint8_t row = 0; row < shape.rows; ++row) {
        const Cell* cells = grid.Row(row);
        int used = shape.columns;
        // Code 0 counts as blank like the space, whatever the attribute; an empty row leaves just
        // its line end.
        while (used > 0 && (cells[used - 1].character == ' ' || cells[used - 1].character == 0))
            --used;
        for (int column = 0; column < used; ++column) {
            char bytes[4];
            const size_t length = codepage::EncodeUtf8(codepage::Cp437Glyph(cells[column].character), bytes);
            memcpy(out, bytes, length);
            out += length;
        }
        *out++ = '\n';
    }
    WriteAll(text.get(), static_cast<size_t>(out - text.get()));
}

} // namespace screens
} // namespace host
