/*
 * Keeps the pending I/O error: TakeIoError hands it over and clears it, CheckIo stops the run.
 */
#include "dosdiensten/console.h"
#include "dosdiensten/msdos.h"

uint16_t IoError;

uint16_t TakeIoError() {
    const uint16_t error = IoError;
    IoError = msdos::kNoError;
    return error;
}

void CheckIo() {
    // The return address places the stop at CheckIo's caller.
    if (IoError != 0)
        RunTimeStop(IoError, msdos::LocationOf(__builtin_return_address(0)));
}
