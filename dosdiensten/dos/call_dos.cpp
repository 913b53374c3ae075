// Interrupt 21h with the result of a critical error folded into the call's own error number.

#include "dosdiensten/dos/call_dos.h"

#include "dosdiensten/dos_numbers.h"

extern "C" {
volatile bool CriticalErrorSeen;
volatile uint16_t CriticalDeviceCode;
}

namespace dos {

uint16_t CallDos(Registers& r) {
    const uint8_t function = static_cast<uint8_t>(r.ax >> 8);
    CriticalErrorSeen = false;
    Interrupt21(r);
    if (CriticalErrorSeen) {
        CriticalErrorSeen = false;
        return msdos::HasErrorNumbers(function)
                   ? static_cast<uint16_t>(msdos::kFirstCriticalError + (CriticalDeviceCode & 0xFF))
                   : msdos::kCriticalFailure;
    }
    return r.carry ? r.ax : 0;
}

} // namespace dos
