/*
 * Brings the services and then the console into their starting state; StartServices marks both
 * channels closed, so it must run before StartConsole opens them.
 */
#include "dosdiensten/console.h"
#include "dosdiensten/console_channel.h"
#include "dosdiensten/msdos.h"
#include "dosdiensten/program.h"

void StartServices() {
    IoError = msdos::kNoError;
    InputChannel.state = ChannelState::Closed;
    OutputChannel.state = ChannelState::Closed;
    msdos::InstallHandlers();
}

void StartConsole() {
    ConsoleShape = pc::OpenDisplay();
    // Drops the attribute's top bit: 87h becomes 07h.
    TextAttribute = pc::AttributeAtCursor() & 0x7F;
    // Cleared before the handler goes in, so that a break arriving right afterwards is kept.
    BreakPending = false;
    pc::InstallBreakHandler();
    OpenConsoleChannels();
}
