// Functions 35h and 25h. 35h answers in ES:BX and 25h takes DS:DX, so both segment registers are
// put back before the compiler's code sees them again.

#include "dosdiensten/dos/vectors.h"
#include "dosdiensten/dos/registers.h"
#include "dosdiensten/dos_numbers.h"

namespace dos {

FarPointer GetVector(uint8_t number) {
    uint16_t offset;
    uint16_t segment;
    asm volatile("pushw %%es\n\tint $0x21\n\tmov %%es, %%dx\n\tpopw %%es"
                 : "=b"(offset), "=d"(segment)
                 : "a"(static_cast<uint16_t>(msdos::FunctionAx(msdos::kGetVector) | number))
                 : "memory", "cc");
    return {offset, segment};
}

void SetVector(uint8_t number, FarPointer handler) {
    asm volatile("pushw %%ds\n\tmov %%cx, %%ds\n\tint $0x21\n\tpopw %%ds"
                 :
                 : "a"(static_cast<uint16_t>(msdos::FunctionAx(msdos::kSetVector) | number)),
                   "d"(handler.offset), "c"(handler.segment)
                 : "memory", "cc");
}

void SetVector(uint8_t number, void (*handler)()) {
    uint16_t segment;
    asm("mov %%cs, %0" : "=r"(segment));
    SetVector(number, FarPointer{Near(reinterpret_cast<const void*>(handler)), segment});
}

} // namespace dos
