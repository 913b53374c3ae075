#pragma once

// What the console needs of the PC: the text screen's cells and cursor, the keyboard, the beep and
// the Ctrl-Break interrupt. Implemented for the Linux host (host/, a terminal) and for real mode
// (dos/, the BIOS and the display memory).

#include <stdint.h>

namespace pc {

// The control codes the screen and the line editor act on; below kFirstPrintable a code is a
// control code, shown as its symbol where nothing acts on it.
constexpr uint8_t kBell = 0x07;
constexpr uint8_t kBackSpace = 0x08;
constexpr uint8_t kLineFeed = 0x0A;
constexpr uint8_t kCarriageReturn = 0x0D; // also the code of Enter
constexpr uint8_t kEscape = 0x1B;
constexpr uint8_t kFirstPrintable = 0x20;
constexpr uint8_t kDelete = 0x7F; // typed as back space by many terminals

struct CellPosition {
    uint8_t row;
    uint8_t column;
};

struct ScreenShape {
    uint8_t rows;
    uint8_t columns;
};

// The PC's text screen of mode 3: what a display that tells no size of its own is taken to be.
constexpr ScreenShape kStandardShape = {25, 80};

// A key from the keyboard; code 0 is an extended key (its scan code says which), or no key at all
// when the wait was cut short by Ctrl-Break.
struct KeyStroke {
    uint8_t code;
    uint8_t scan;
};

ScreenShape OpenDisplay(); // a text mode (mode 3 when the display is in none), and its shape
void CloseDisplay();       // what OpenDisplay changed is put back
uint8_t AttributeAtCursor();
CellPosition ReadCursor();
void SetCursor(CellPosition position);
// count cells of one row from `at` on receive the characters, all with the one attribute.
void PutCells(CellPosition at, const uint8_t* characters, uint8_t count, uint8_t attribute);
void ScrollUp(uint8_t attribute);   // the whole screen by one row; the new bottom row blank
void FillScreen(uint8_t attribute); // every cell a blank
void Beep();
// One character at the cursor, with the cursor rules of the screen: the BIOS's character service on
// the PC, the console's rules (screen_output.h) on the Linux host. Shown at the next PresentOrEndRun.
void Teletype(uint8_t character, uint8_t attribute);
// The end of one passing-on of output: what has been put since is shown. Where the operating
// system has asked the run to end (its Ctrl-C: SIGTERM or SIGHUP on the Linux host), the run ends
// here with 255 instead.
void PresentOrEndRun();

KeyStroke ReadKey(); // waits for a key
bool KeyWaiting();

void InstallBreakHandler(); // its handler only sets BreakPending
void RestoreBreakHandler();

} // namespace pc
