// What a stop of the run needs of MS-DOS: standard output for its message, the location of a code
// address, the end of the process.

#include "dosdiensten/dos/registers.h"
#include "dosdiensten/msdos.h"

namespace msdos {

using dos::Interrupt21;
using dos::Registers;

void WriteCharacter(uint8_t character) {
    Registers r;
    LoadCall<kWriteCharacter>(r, character);
    Interrupt21(r);
}

// The tiny model has one segment, loaded at the image's start: the code's segment is 0000 and its
// offset is the address as linked, which addr2line reads from the program's ELF file.
CodeLocation LocationOf(const void* codeAddress) {
    return {0, static_cast<uint16_t>(reinterpret_cast<uintptr_t>(codeAddress))};
}

void Terminate(uint8_t returnCode) {
    struct {
        uint16_t ax;
    } r; // all that 4Ch takes
    LoadCall<kTerminate>(r, returnCode);
    asm volatile("int $0x21" : : "a"(r.ax) : "memory");
    __builtin_unreachable();
}

} // namespace msdos
