// The PC text screen: the mode, the shape, the cells in display memory, the cursor through the BIOS.

#include "dosdiensten/dos/bios.h"
#include "dosdiensten/dos/registers.h"
#include "dosdiensten/pc.h"

namespace pc {

using dos::Interrupt10;
using dos::Registers;

namespace {

ScreenShape shape;
uint16_t displaySegment;

uint8_t ReadBiosByte(uint16_t offset) {
    uint8_t value;
    asm volatile("mov %w1, %%fs\n\tmovb %%fs:(%2), %0"
                 : "=q"(value)
                 : "r"(bios::kDataAreaSegment), "r"(uint32_t(offset)));
    return value;
}

uint8_t CurrentMode(uint8_t& columns) {
    Registers r;
    r.ax = bios::Ax(bios::kVideoState);
    Interrupt10(r);
    columns = static_cast<uint8_t>(r.ax >> 8);
    return static_cast<uint8_t>(r.ax & bios::kModeMask);
}

// 12h with BL = 10h asks for the adapter's information; a BIOS without it leaves BL as it was.
bool EnhancedAdapter() {
    Registers r;
    r.ax = bios::Ax(bios::kAlternateSelect);
    r.bx = 0xFF00 | bios::kAdapterInformation;
    Interrupt10(r);
    return (r.bx & 0xFF) != bios::kAdapterInformation;
}

} // namespace

ScreenShape OpenDisplay() {
    uint8_t columns;
    uint8_t mode = CurrentMode(columns);
    if (mode > bios::kColourTextMode && mode != bios::kMonochromeMode) {
        Registers r;
        r.ax = bios::Ax(bios::kSetMode, bios::kColourTextMode);
        Interrupt10(r);
        mode = CurrentMode(columns);
    }
    shape.columns = columns;
    shape.rows = EnhancedAdapter() ? static_cast<uint8_t>(ReadBiosByte(bios::kLastRowByte) + 1) : kStandardShape.rows;
    displaySegment = mode == bios::kMonochromeMode ? bios::kMonochromeDisplay : bios::kColourDisplay;
    return shape;
}

// The mode switch, when there was one, stays: the screen holds the program's output.
void CloseDisplay() {}

uint8_t AttributeAtCursor() {
    Registers r;
    r.ax = bios::Ax(bios::kReadCell);
    Interrupt10(r);
    return static_cast<uint8_t>(r.ax >> 8);
}

CellPosition ReadCursor() {
    Registers r;
    r.ax = bios::Ax(bios::kReadCursor);
    Interrupt10(r);
    return {static_cast<uint8_t>(r.dx >> 8), static_cast<uint8_t>(r.dx)};
}

void SetCursor(CellPosition position) {
    Registers r;
    r.ax = bios::Ax(bios::kSetCursor);
    r.dx = static_cast<uint16_t>(position.row << 8 | position.column);
    Interrupt10(r);
}

void PutCells(CellPosition at, const uint8_t* characters, uint8_t count, uint8_t attribute) {
    if (count == 0)
        return;
    uint32_t offset = (uint32_t(at.row) * shape.columns + at.column) * 2;
    uint16_t cell = static_cast<uint16_t>(attribute << 8); // the character goes into the low byte
    asm volatile("mov %w[segment], %%fs\n"
                 "1:\tmovb (%[from]), %%al\n\t"
                 "inc %[from]\n\t"
                 "movw %%ax, %%fs:(%[to])\n\t"
                 "add $2, %[to]\n\t"
                 "dec %[count]\n\t"
                 "jnz 1b"
                 : [from] "+r"(characters), [to] "+r"(offset), [count] "+q"(count), "+a"(cell)
                 : [segment] "r"(displaySegment)
                 : "memory", "cc");
}

namespace {

void ScrollWindow(uint8_t lines, uint8_t attribute) {
    Registers r;
    r.ax = bios::Ax(bios::kScrollUp, lines);
    r.bx = static_cast<uint16_t>(attribute << 8);
    r.cx = 0;
    r.dx = static_cast<uint16_t>((shape.rows - 1) << 8 | (shape.columns - 1));
    Interrupt10(r);
}

} // namespace

void ScrollUp(uint8_t attribute) {
    ScrollWindow(1, attribute);
}

void FillScreen(uint8_t attribute) {
    ScrollWindow(0, attribute);
}

void Beep() {
    Registers r;
    r.ax = bios::Ax(bios::kTeletype, kBell);
    Interrupt10(r);
}

// The echo of typed keys and the Ctrl-Break mark come one character at a time and go through the
// BIOS's character service, the PC's own way for them; only the program's output, which comes in
// lines, is worth the console's runs into display memory (screen_output.h). Both give the same
// screen. The BIOS teletype writes a character without its attribute and fills the row it scrolls in
// with the attribute found on the screen, so the cell is written with the attribute first and a
// scroll at the bottom is made here.
void Teletype(uint8_t character, uint8_t attribute) {
    CellPosition cursor = ReadCursor();
    const uint8_t lastRow = static_cast<uint8_t>(shape.rows - 1);
    const uint8_t lastColumn = static_cast<uint8_t>(shape.columns - 1);
    if (character == kLineFeed && cursor.row == lastRow) {
        ScrollUp(attribute);
        return;
    }
    Registers r;
    if (character != kBell && character != kBackSpace && character != kLineFeed && character != kCarriageReturn) {
        r.ax = bios::Ax(bios::kWriteCell, character);
        r.bx = attribute;
        r.cx = 1;
        Interrupt10(r);
        if (cursor.row == lastRow && cursor.column == lastColumn) {
            ScrollUp(attribute);
            SetCursor({lastRow, 0});
            return;
        }
    }
    r = {};
    r.ax = bios::Ax(bios::kTeletype, character);
    Interrupt10(r);
}

// Cells go straight into display memory and the cursor is set by the console itself; DOS's Ctrl-C
// ends the run in the handler of 23h, not here.
void PresentOrEndRun() {}

} // namespace pc
