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
void EditLine() {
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

// The channel's characters up to its CR, each given to keep, and the LF after it; a line is read
// from the keyboard whenever the channel holds no unread character. False when no read is allowed.
template <class Keep> bool TakeLine(Keep keep) {
    if (IoError != 0)
        return false;
    if (InputChannel.state != ChannelState::Input) {
        IoError = msdos::kNotOpenForInput;
        return false;
    }
    // The prompt before the echo: what has been written shows before the keys are read.
    if (OutputChannel.state == ChannelState::Output && OutputChannel.position > 0)
        PassOnOutput();
    for (;;) {
        if (InputChannel.position >= InputChannel.end)
            EditLine();
        const uint8_t character = InputChannel.buffer[InputChannel.position++];
        if (character == '\r') {
            if (InputChannel.position < InputChannel.end &&
                InputChannel.buffer[InputChannel.position] == '\n')
                ++InputChannel.position;
            return true;
        }
        keep(character);
    }
}

} // namespace

void WaitForEnter() {
    TakeLine([](uint8_t) {});
}

void ReadLine(BoundedStringRef line) {
    // The line only when the read is allowed: otherwise it stays as it was.
    uint8_t typed[126];
    uint8_t length = 0;
    if (TakeLine([&](uint8_t character) {
            if (length < sizeof typed)
                typed[length++] = character;
        }))
        line.Assign(TextView(typed, length));
}
