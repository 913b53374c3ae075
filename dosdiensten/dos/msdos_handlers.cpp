// The handlers of interrupts 00h (divide error), 23h (Ctrl-C) and 24h (critical error), saved and
// put back through the vectors.

#include "dosdiensten/dos/entries.h"
#include "dosdiensten/dos/vectors.h"
#include "dosdiensten/msdos.h"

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

} // namespace msdos
