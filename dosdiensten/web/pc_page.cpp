// The PC of the page: the text screen a buffer of cells of the standard shape that the page draws, the keys
// from the page's keyboard events (character and scan code, as the BIOS gives them), the beep.
#include <string.h>

#include "dosdiensten/pc.h"
#include "dosdiensten/screen_output.h"
#include "dosdiensten/upcalls.h"
#include "dosdiensten/web/page_imports.h"

namespace pc {
namespace {

constexpr uint8_t kRows = kStandardShape.rows;
constexpr uint8_t kColumns = kStandardShape.columns;

uint8_t cells[kRows][kColumns][2];
CellPosition cursor{0, 0};

struct PageScreen {
    CellPosition ReadCursor() { return cursor; }
    void SetCursor(CellPosition position) { pc::SetCursor(position); }
    void PutCells(CellPosition at, const uint8_t* characters, uint8_t count, uint8_t attribute) {
        pc::PutCells(at, characters, count, attribute);
    }
    void ScrollUp(uint8_t attribute) { pc::ScrollUp(attribute); }
    void Beep() { pc::Beep(); }
    void Present() {}
};

} // namespace

// Mode 3 as the BIOS sets it: every cell a blank, light grey on black.
ScreenShape OpenDisplay() {
    FillScreen(0x07);
    cursor = {0, 0};
    return {kRows, kColumns};
}

void CloseDisplay() {
    PresentOrEndRun();
}

uint8_t AttributeAtCursor() {
    return cells[cursor.row][cursor.column][1];
}

CellPosition ReadCursor() {
    return cursor;
}

void SetCursor(CellPosition position) {
    if (position.row < kRows && position.column < kColumns)
        cursor = position;
}

void PutCells(CellPosition at, const uint8_t* characters, uint8_t count, uint8_t attribute) {
    if (at.row >= kRows || at.column >= kColumns)
        return;
    for (uint8_t i = 0; i < count && at.column + i < kColumns; ++i) {
        cells[at.row][at.column + i][0] = characters[i];
        cells[at.row][at.column + i][1] = attribute;
    }
}

void ScrollUp(uint8_t attribute) {
    memmove(cells[0], cells[1], sizeof cells - sizeof cells[0]);
    for (auto& cell : cells[kRows - 1]) {
        cell[0] = ' ';
        cell[1] = attribute;
    }
}

void FillScreen(uint8_t attribute) {
    for (auto& row : cells)
        for (auto& cell : row) {
            cell[0] = ' ';
            cell[1] = attribute;
        }
}

void Beep() {
    lab_beep();
}

void Teletype(uint8_t character, uint8_t attribute) {
    PageScreen screen;
    ShowCharacters(screen, {kRows, kColumns}, &character, 1, attribute);
}

// The page ends a run itself (Stop) between the calls: nothing to do here but draw.
void PresentOrEndRun() {
    lab_present(&cells[0][0][0], cursor.row, cursor.column);
}

KeyStroke ReadKey() {
    PresentOrEndRun();
    const uint32_t key = lab_wait_key();
    if (key == 0)
        BreakPending = true;
    return {static_cast<uint8_t>(key), static_cast<uint8_t>(key >> 8)};
}

bool KeyWaiting() {
    return lab_key_waiting() != 0;
}

void InstallBreakHandler() {}
void RestoreBreakHandler() {}

} // namespace pc
