// The directory search of interrupt 21h: the transfer area, the first and the next step. The
// registers of each are those of dos_registers.h.

#include "dosdiensten/dos/call_dos.h"
#include "dosdiensten/msdos.h"

namespace msdos {

using dos::CallDos;
using dos::Registers;

void SetTransferArea(void* area) {
    Registers r;
    LoadCall<kSetTransferArea>(r, area);
    (void)CallDos(r);
}

Status FindFirst(const char* pattern, uint16_t attributes) {
    Registers r;
    LoadCall<kFindFirst>(r, pattern, attributes);
    return {CallDos(r)};
}

Status FindNext() {
    Registers r;
    LoadCall<kFindNext>(r);
    return {CallDos(r)};
}

} // namespace msdos
