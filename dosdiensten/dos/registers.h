#pragma once

// The registers of one software interrupt in real mode. The tiny model keeps CS = DS = ES = SS, so
// every near pointer is an offset in the one segment and needs no segment of its own.

#include <stddef.h>
#include <stdint.h>

#include "dosdiensten/dos_registers.h"

namespace dos {

inline uint16_t Near(const void* pointer) {
    return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(pointer));
}

struct Registers {
    uint16_t ax = 0;
    uint16_t bx = 0;
    uint16_t cx = 0;
    uint16_t dx = 0;
    uint16_t si = 0;
    uint16_t di = 0;
    bool carry = false;

    // A pointer in the register msdos::LoadCall puts it in: the offset alone, DS and ES being the
    // program's one segment.
    template <msdos::Register which> void Put(const void* pointer) {
        if constexpr (which == msdos::Register::DsSiText)
            si = Near(pointer);
        else if constexpr (which == msdos::Register::EsDiText)
            di = Near(pointer);
        else
            dx = Near(pointer);
    }
};

// Raises the software interrupt `number` with the registers of `r`, and puts the registers it returns
// and its carry back into `r`. The registers are moved through BP, which holds `r`'s address, with
// 16-bit addressing; given the six registers as operands, the compiler has none left for the address
// and spills it. Some BIOS versions do not keep BP and DS across interrupt 10h; both are saved.
template <uint8_t number> inline void Interrupt(Registers& r) {
    Registers* at = &r;
    asm volatile("push %%bp\n\t"
                 "pushw %%ds\n\t"
                 "push %%ax\n\t"
                 "mov %%ax, %%bp\n\t"
                 "mov %c[bx](%%bp), %%bx\n\t"
                 "mov %c[cx](%%bp), %%cx\n\t"
                 "mov %c[dx](%%bp), %%dx\n\t"
                 "mov %c[si](%%bp), %%si\n\t"
                 "mov %c[di](%%bp), %%di\n\t"
                 "mov %c[ax](%%bp), %%ax\n\t"
                 "int %[number]\n\t"
                 "pop %%bp\n\t"
                 "setc %c[carry](%%bp)\n\t"
                 "mov %%ax, %c[ax](%%bp)\n\t"
                 "mov %%bx, %c[bx](%%bp)\n\t"
                 "mov %%cx, %c[cx](%%bp)\n\t"
                 "mov %%dx, %c[dx](%%bp)\n\t"
                 "mov %%si, %c[si](%%bp)\n\t"
                 "mov %%di, %c[di](%%bp)\n\t"
                 "popw %%ds\n\t"
                 "pop %%bp"
                 : "+a"(at)
                 : [number] "i"(number), [ax] "i"(offsetof(Registers, ax)), [bx] "i"(offsetof(Registers, bx)),
                   [cx] "i"(offsetof(Registers, cx)), [dx] "i"(offsetof(Registers, dx)),
                   [si] "i"(offsetof(Registers, si)), [di] "i"(offsetof(Registers, di)),
                   [carry] "i"(offsetof(Registers, carry))
                 : "ebx", "ecx", "edx", "esi", "edi", "memory", "cc");
}

inline void Interrupt10(Registers& r) {
    Interrupt<0x10>(r);
}

// The raw call of interrupt 21h; CallDos (call_dos.h) is what the MS-DOS functions use.
inline void Interrupt21(Registers& r) {
    Interrupt<0x21>(r);
}

} // namespace dos
