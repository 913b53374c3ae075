#include "dosdiensten/console.h"
#include "dosdiensten/console_channel.h"
#include "dosdiensten/decimal_text.h"
#include "dosdiensten/dos_numbers.h"

namespace {

// Nothing is written while an error is pending, and nothing to a channel that is not open for output.
bool OutputAllowed() {
    if (IoError != 0)
        return false;
    if (OutputChannel.state != ChannelState::Output) {
        IoError = msdos::kNotOpenForOutput;
        return false;
    }
    return true;
}

void WriteInField(TextView text, int16_t width) {
    for (uint16_t blank = LeadingBlanks(text.length, width); blank > 0; --blank)
        GatherOutput(' ');
    for (uint16_t i = 0; i < text.length; ++i)
        GatherOutput(text[i]);
}

} // namespace

void WriteText(TextView text, int16_t width) {
    if (OutputAllowed())
        WriteInField(text, width);
}

void WriteNumber(int32_t value, int16_t width) {
    if (!OutputAllowed())
        return;
    const DecimalText text = DecimalTextOf(value);
    WriteInField(TextView(text.characters, text.length), width);
}

void EndLine() {
    if (!OutputAllowed())
        return;
    GatherOutput('\r');
    GatherOutput('\n');
    PassOnOutput();
}
