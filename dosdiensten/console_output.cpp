/*
 * Writes texts and numbers through the output channel, padded on the left to a field width. The
 * write operations first ask OutputAllowed, so after one failure the rest of a line is skipped and
 * the first error stays for CheckIo. NumberToText uses the same digits but fills a string and
 * leaves the error alone.
 */
#include "dosdiensten/console.h"
#include "dosdiensten/console_channel.h"
#include "dosdiensten/decimal_text.h"
#include "dosdiensten/dos_numbers.h"
#include "dosdiensten/pc.h"

uint8_t TextAttribute;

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
    // Passes on even a line shorter than the buffer, and gives Ctrl-Break its chance at every line
    // end.
    PassOnOutput();
}

void ClearScreen() {
    pc::FillScreen(TextAttribute);
    pc::SetCursor({0, 0});
    pc::PresentOrEndRun();
}

void NumberToText(int32_t value, int16_t width, BoundedStringRef destination) {
    const DecimalText text = DecimalTextOf(value);
    const uint8_t maximum = destination.Maximum();
    const uint8_t kept = text.length < maximum ? text.length : maximum;
    // The field lies between kept and the maximum: 12 with width 10 into four characters gives
    // field 4, so two blanks and "12". A negative width ends up as kept, without blanks.
    int16_t field = width < maximum ? width : maximum;
    if (field < kept)
        field = kept;

    destination.Clear();
    for (int16_t blank = kept; blank < field; ++blank)
        destination.Append(' ');
    destination.Append(TextView(text.characters, kept));
}
