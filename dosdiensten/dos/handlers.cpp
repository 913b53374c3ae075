// The handlers of interrupts 00h (divide error), 23h (Ctrl-C) and 24h (critical error), saved and
// put back through the vectors, and the stop location of a code address.

#include "dosdiensten/dos/critical_error.h"
#include "dosdiensten/dos/interrupt_entries.h"
#include "dosdiensten/dos/vectors.h"
#include "dosdiensten/msdos.h"
#include "dosdiensten/upcalls.h"

extern "C" {
volatile bool CriticalErrorSeen;
volatile uint16_t CriticalDeviceCode;
}

namespace {
dos::SavedVector divideError;
dos::SavedVector ctrlC;
dos::SavedVector criticalError;
} // namespace

namespace msdos {

void InstallHandlers() {
    divideError.Take(0x00, DivideErrorEntry);
    ctrlC.Take(0x23, CtrlCEntry);
    criticalError.Take(0x24, CriticalErrorEntry);
}

void RestoreHandlers() {
    divideError.PutBack(0x00);
    ctrlC.PutBack(0x23);
    criticalError.PutBack(0x24);
}

// The tiny model has one segment, loaded at the image's start: the code's segment is 0000 and its
// offset is the address as linked, which addr2line reads from the program's ELF file.
CodeLocation LocationOf(const void* codeAddress) {
    return {0, static_cast<uint16_t>(reinterpret_cast<uintptr_t>(codeAddress))};
}

} // namespace msdos
