#include "dosdiensten/console_channel.h"

#include "dosdiensten/screen_output.h"

ConsoleChannel InputChannel;
ConsoleChannel OutputChannel;
pc::ScreenShape ConsoleShape;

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
    if (OutputChannel.position == ConsoleChannel::capacity)
        PassOnOutput();
}

void PassOnOutput() {
    const uint8_t count = OutputChannel.position;
    OutputChannel.position = 0;
    if (count > 0)
        ShowOnScreen(OutputChannel.buffer, count);
    LookAtBreak();
}
