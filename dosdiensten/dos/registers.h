#pragma once

// The registers of one software interrupt in real mode. The tiny model keeps CS = DS = ES = SS, so
// every near pointer is an offset in the one segment and needs no segment of its own.

#include <stdint.h>

namespace dos {

struct Registers {
    uint16_t ax = 0;
    uint16_t bx = 0;
    uint16_t cx = 0;
    uint16_t dx = 0;
    uint16_t si = 0;
    uint16_t di = 0;
    bool carry = false;
};

inline uint16_t Near(const void* pointer) {
    return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(pointer));
}

// Some BIOS versions do not keep BP and DS across interrupt 10h; they are saved around every call.
inline void Interrupt10(Registers& r) {
    asm volatile("push %%bp\n\tpushw %%ds\n\tint $0x10\n\tpopw %%ds\n\tpop %%bp"
                 : "+a"(r.ax), "+b"(r.bx), "+c"(r.cx), "+d"(r.dx), "+S"(r.si), "+D"(r.di)
                 :
                 : "memory", "cc");
}

// The raw call of interrupt 21h; CallDos (below) is what the functions use.
inline void Interrupt21(Registers& r) {
    asm volatile("int $0x21\n\tsetc %b[carry]"
                 : "+a"(r.ax), "+b"(r.bx), "+c"(r.cx), "+d"(r.dx), "+S"(r.si),
                   "+D"(r.di), [carry] "=qm"(r.carry)
                 :
                 : "memory", "cc");
}

// Calls interrupt 21h and gives the MS-DOS error number of the call, 0 when it succeeded. A critical
// error met during the call (the handler of interrupt 24h records its device code) gives 150 + the code,
// or FFFFh for the functions below 39h, which have no error number of their own.
uint16_t CallDos(Registers& r);

} // namespace dos
