// Standard output for the stop message, and the end of the process.

#include "dosdiensten/dos/registers.h"
#include "dosdiensten/msdos.h"

namespace msdos {

using dos::Interrupt21;
using dos::Registers;

void WriteCharacter(uint8_t character) {
    Registers r;
    r.ax = FunctionAx(kWriteCharacter);
    r.dx = character;
    Interrupt21(r);
}

void Terminate(uint8_t returnCode) {
    asm volatile("int $0x21" : : "a"(static_cast<uint16_t>(FunctionAx(kTerminate) | returnCode)) : "memory");
    __builtin_unreachable();
}

} // namespace msdos
