#pragma once

// A traced MS-DOS call in words and in registers, made from its registers alone (call_watch.h), so
// that every platform that traces writes the same lines: what the program passed, as DOS sees it,
// and what came back; and the same as a DOS reference book writes it, in registers, by the one
// description of each function's registers (dos_registers.h).

#include <stdint.h>

#include "dosdiensten/search.h"
#include "dosdiensten/trace/call_watch.h"
#include "dosdiensten/trace/trace_line.h"

namespace dostrace {

// What the platform adds to a name: " in C:\TEST" for one without a drive and directory of its own.
using PutPlace = void (*)(TraceLine& into, const char* name);

// What the platform knows after a call that its registers do not tell.
struct Afterwards {
    const SearchRecord* area; // where 4Eh and 4Fh wrote (1Ah's), nullptr for none given
    uint8_t currentDrive;     // 0 = A:
};

void PutPassed(TraceLine& into, uint16_t function, const msdos::CallRegisters& in, PutPlace place);
void PutResult(TraceLine& into, uint16_t function, const msdos::CallRegisters& out, const Afterwards& after);

// AH=3Ch CX=0000h DS:DX->"BESTAND.DAT"; a function of four digits as AX=4301h.
void PutRegistersIn(TraceLine& into, uint16_t function, const msdos::CallRegisters& in);
// CF=0 AX=0005h; CF=1 AX=0002h; the registers of a function without CF as they came back. False when
// the function gives nothing back in registers.
bool PutRegistersOut(TraceLine& into, uint16_t function, const msdos::CallRegisters& out);

// The error number and its name: "error 5 AccessDenied".
void PutError(TraceLine& into, uint16_t error);
// An attribute word and its bits: "0002h Hidden".
void PutAttributes(TraceLine& into, uint16_t attributes, int digits);

} // namespace dostrace
