/*
 * Starts a run in a fixed order: error state and channels, handlers, display, then the program,
 * whose return ends the run with code 0.
 */
#include "dosdiensten/program.h"

#include "dosdiensten/console.h"
#include "dosdiensten/console_channel.h"
#include "dosdiensten/msdos.h"

void StartServices() {
    IoError = msdos::kNoError;
    InputChannel.state = ChannelState::Closed;
    OutputChannel.state = ChannelState::Closed;
    msdos::InstallHandlers();
}

void StartConsole() {
    ConsoleShape = pc::OpenDisplay();
    // Bit 7 is dropped: an attribute of 87h becomes 07h.
    TextAttribute = pc::AttributeAtCursor() & 0x7F;
    BreakPending = false;
    pc::InstallBreakHandler();
    OpenConsoleChannels();
}

void StartRun() {
    StartServices();
    StartConsole();
    ProgramMain();
    EndProgram(0);
}
