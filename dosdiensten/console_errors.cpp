/*
 * Holds the pending error and carries out both ends of a run. RunTimeStop and EndProgram first
 * give back what the run took over and then terminate with the low byte of their number. The stop
 * message goes through MS-DOS, because the output channel is closed by then.
 */
#include "dosdiensten/console_errors.h"

#include "dosdiensten/console.h"
#include "dosdiensten/console_channel.h"
#include "dosdiensten/msdos.h"
#include "dosdiensten/pc.h"

uint16_t IoError;

uint16_t TakeIoError() {
    const uint16_t error = IoError;
    IoError = msdos::kNoError;
    return error;
}

void CheckIo() {
    // The return address is taken inside CheckIo, so it is the caller's; inlining this function
    // would give another location.
    if (IoError != 0)
        RunTimeStop(IoError, msdos::LocationOf(DOSDIENSTEN_RETURN_ADDRESS()));
}

namespace {

void PutBackWhatTheRunTookOver() {
    // The channels go first, since closing them shows output still gathered, which needs the
    // display.
    CloseConsoleChannels();
    pc::CloseDisplay();
    pc::RestoreBreakHandler();
    msdos::RestoreHandlers();
}

void WriteMessage(const char* text) {
    while (*text != 0)
        msdos::WriteCharacter(static_cast<uint8_t>(*text++));
}

void WriteHexWord(uint16_t value) {
    for (int shift = 12; shift >= 0; shift -= 4)
        msdos::WriteCharacter(static_cast<uint8_t>("0123456789ABCDEF"[(value >> shift) & 0xF]));
}

} // namespace

void RunTimeStop(uint16_t error, CodeLocation location) {
    PutBackWhatTheRunTookOver();
    const uint8_t number = static_cast<uint8_t>(error);
    WriteMessage("Runtime error ");
    // Always three digits: 5 prints as 005, 105 as 105.
    msdos::WriteCharacter(static_cast<uint8_t>('0' + number / 100));
    msdos::WriteCharacter(static_cast<uint8_t>('0' + number / 10 % 10));
    msdos::WriteCharacter(static_cast<uint8_t>('0' + number % 10));
    WriteMessage(" at ");
    WriteHexWord(location.segment);
    msdos::WriteCharacter(':');
    WriteHexWord(location.offset);
    WriteMessage(".\r\n");
    msdos::Terminate(number);
}

void EndProgram(uint16_t exitCode) {
    PutBackWhatTheRunTookOver();
    msdos::Terminate(static_cast<uint8_t>(exitCode));
}
