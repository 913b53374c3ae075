// The directory search of interrupt 21h: the transfer area, the first and the next step.

#include "dosdiensten/dos/call_dos.h"
#include "dosdiensten/msdos.h"

namespace msdos {

using dos::CallDos;
using dos::Near;
using dos::Registers;

void SetTransferArea(void* area) {
    Registers r;
    r.ax = FunctionAx(kSetTransferArea);
    r.dx = Near(area);
    (void)CallDos(r);
}

Status FindFirst(const char* pattern, uint16_t attributes) {
    Registers r;
    r.ax = FunctionAx(kFindFirst);
    r.cx = attributes;
    r.dx = Near(pattern);
    return {CallDos(r)};
}

Status FindNext() {
    Registers r;
    r.ax = FunctionAx(kFindNext);
    return {CallDos(r)};
}

} // namespace msdos
