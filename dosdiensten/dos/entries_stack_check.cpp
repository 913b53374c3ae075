// The stack check at the entry of every routine. The DOS code is compiled with -pg, which makes gcc
// call `mcount` in each routine right after the routine has made its frame, with no arguments and the
// routine's own still in EAX, EDX and ECX: mcount changes no register but the flags. The stack grows
// down towards the end of the program's data; a frame that leaves less than 512 bytes above it stops
// the run with 202, and the stop itself runs in those 512 bytes, unchecked.

#include "dosdiensten/dos/entries.h"
#include "dosdiensten/msdos.h"
#include "dosdiensten/upcalls.h"

extern "C" [[noreturn, gnu::used, gnu::regparm(0)]] void StackOverflowAt(uint32_t afterCheck) {
    // The check's call (calll, 6 bytes) stands in the routine's entry, before its first statement.
    RunTimeStop(msdos::kStackOverflow, msdos::LocationOf(reinterpret_cast<const void*>(afterCheck - 6)));
}

// StackLimit is the lowest SP the check may see: the routine's own SP less the 4 bytes of the
// check's return address. StackOverflowAt takes that return address as its argument.
asm(R"(
    .pushsection .data
StackLimit:
    .word __bss_end + 512 - 4
    .popsection
    .pushsection .text
    .code16
    .globl mcount
mcount:
    cmpw %cs:StackLimit, %sp
    jb 1f
    retl
1:  movw $0, %cs:StackLimit
    calll StackOverflowAt
    .code16gcc
    .popsection
)");
