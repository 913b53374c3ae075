/*
 * Gathers output characters in a buffer of 128 and passes them to the screen when it is full or a
 * caller asks. Each passing-on also looks for Ctrl-Break, which can end the run from there. Ending
 * the run closes these same channels, so the code can be entered again from within itself, and
 * each flag or count is reset before the step that may come back.
 */
#include "dosdiensten/console_channel.h"

#include "dosdiensten/console.h"
#include "dosdiensten/pc.h"
#include "dosdiensten/screen_output.h"

volatile bool BreakPending;
ConsoleChannel InputChannel;
ConsoleChannel OutputChannel;
pc::ScreenShape ConsoleShape;

namespace {

struct PcScreen {
    pc::CellPosition ReadCursor() { return pc::ReadCursor(); }
    void SetCursor(pc::CellPosition position) { pc::SetCursor(position); }
    void PutCells(pc::CellPosition at, const uint8_t* characters, uint8_t count, uint8_t attribute) {
        pc::PutCells(at, characters, count, attribute);
    }
    void ScrollUp(uint8_t attribute) { pc::ScrollUp(attribute); }
    void Beep() { pc::Beep(); }
    void Present() { pc::PresentOrEndRun(); }
};

// The console's output: the characters shown on the PC's screen with TextAttribute.
void ShowOnScreen(const uint8_t* text, uint16_t count) {
    PcScreen screen;
    ShowCharacters(screen, ConsoleShape, text, count, TextAttribute);
}

} // namespace

void OpenConsoleChannels() {
    InputChannel.state = ChannelState::Input;
    InputChannel.position = 0;
    InputChannel.end = 0;
    OutputChannel.state = ChannelState::Output;
    OutputChannel.position = 0;
    OutputChannel.end = 0;
}

void CloseConsoleChannels() {
    InputChannel.state = ChannelState::Closed;
    if (OutputChannel.state == ChannelState::Output) {
        // Closed before the passing-on, so that a Ctrl-Break ending the run from there finds
        // nothing left to close.
        OutputChannel.state = ChannelState::Closed;
        PassOnOutput();
    }
}

void GatherOutput(uint8_t character) {
    OutputChannel.buffer[OutputChannel.position++] = character;
    // Emptying at 128 keeps the next store inside the buffer.
    if (OutputChannel.position == ConsoleChannel::capacity)
        PassOnOutput();
}

void PassOnOutput() {
    const uint8_t count = OutputChannel.position;
    // Reset before the break check: ending the run there comes back here through
    // CloseConsoleChannels, and a count still standing would show the same characters twice.
    OutputChannel.position = 0;
    if (count > 0)
        ShowOnScreen(OutputChannel.buffer, count);
    EndRunOnBreak();
}

void EndRunOnBreak() {
    if (!BreakPending)
        return;
    // Cleared before EndProgram, whose closing of the channels can reach this check again; still
    // set, it would show the mark a second time.
    BreakPending = false;
    while (pc::KeyWaiting())
        pc::ReadKey();
    static const uint8_t mark[] = {'^', 'C', '\r', '\n'};
    for (uint8_t character : mark)
        pc::Teletype(character, TextAttribute);
    pc::PresentOrEndRun();
    EndProgram(255);
}
