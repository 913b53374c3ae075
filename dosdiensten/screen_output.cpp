/*
 * Joins the screen rules of ShowCharacters to the PC's screen. Each call passes the text on with
 * the shared ConsoleShape and the TextAttribute of that moment.
 */
#include "dosdiensten/screen_output.h"

#include "dosdiensten/console.h"
#include "dosdiensten/console_channel.h"

namespace {

// Holds no state, so ShowOnScreen can make a new one each time.
struct PcScreen {
    pc::CellPosition ReadCursor() { return pc::ReadCursor(); }
    void SetCursor(pc::CellPosition position) { pc::SetCursor(position); }
    void PutCells(pc::CellPosition at, const uint8_t* characters, uint8_t count, uint8_t attribute) {
        pc::PutCells(at, characters, count, attribute);
    }
    void ScrollUp(uint8_t attribute) { pc::ScrollUp(attribute); }
    void Beep() { pc::Beep(); }
    void Present() { pc::Present(); }
};

} // namespace

void ShowOnScreen(const uint8_t* text, uint16_t count) {
    PcScreen screen;
    ShowCharacters(screen, ConsoleShape, text, count, TextAttribute);
}
