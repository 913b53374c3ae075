#include "dosdiensten/console.h"
#include "dosdiensten/console_channel.h"
#include "dosdiensten/dos_numbers.h"
#include "dosdiensten/line_editor.h"

namespace {

struct EchoScreen {
    // Called, not inlined: at each of the editor's echoes the call is shorter than the load of
    // TextAttribute and the call of Teletype.
    [[gnu::noinline]] void Echo(uint8_t character) { pc::Teletype(character, TextAttribute); }
};

// A line from the keyboard into the input channel, which then holds it with CR and LF.
void ReadLine() {
    EchoScreen screen;
    LineEditor<EchoScreen> editor{InputChannel.buffer, screen, 0, 0};
    editor.Begin(InputChannel.position);
    for (;;) {
        const pc::KeyStroke key = pc::ReadKey();
        EndRunOnBreak();
        const bool ended = editor.Key(key.code);
        pc::PresentOrEndRun();
        if (ended)
            break;
    }
    InputChannel.position = 0;
    InputChannel.end = editor.length + 2;
}

} // namespace

void WaitForEnter() {
    if (IoError != 0)
        return;
    if (InputChannel.state != ChannelState::Input) {
        IoError = msdos::kNotOpenForInput;
        return;
    }
    // The prompt before the echo: what has been written shows before the keys are read.
    if (OutputChannel.state == ChannelState::Output && OutputChannel.position > 0)
        PassOnOutput();
    for (;;) {
        if (InputChannel.position >= InputChannel.end)
            ReadLine();
        if (InputChannel.buffer[InputChannel.position++] == '\r') {
            if (InputChannel.position < InputChannel.end &&
                InputChannel.buffer[InputChannel.position] == '\n')
                ++InputChannel.position;
            return;
        }
    }
}
