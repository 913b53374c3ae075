// The entries of the interrupt handlers, and the compiled code the entries call.
//
// The entries are plain 16-bit code: they run with whatever the interrupted code had in the segment
// registers, and only then call into the compiled code (which returns with a 32-bit return address).
// The file is compiled without link-time optimisation, so that the link sees what the assembly names.

#include "dosdiensten/dos/entries.h"
#include "dosdiensten/dos/call_dos.h"
#include "dosdiensten/dos_numbers.h"
#include "dosdiensten/upcalls.h"

extern "C" {

[[noreturn, gnu::used, gnu::regparm(0)]] void DivideErrorAt(uint32_t offset, uint32_t segment) {
    uint16_t ownSegment;
    asm("mov %%cs, %0" : "=r"(ownSegment));
    RunTimeStop(msdos::kDivisionByZero,
                CodeLocation{static_cast<uint16_t>(segment - ownSegment), static_cast<uint16_t>(offset)});
}

[[noreturn, gnu::used]] void CtrlCStop() {
    EndProgram(255);
}
}

// On a 386 the divide error pushes the address of the faulting instruction itself.
// Int 24h: AH bit 3 says whether DOS accepts "fail" (AL = 3). Where it does not, the handler drops
// DOS's frame and returns to the program's own int 21h with the carry set, the way DOS documents for
// a handler that takes the error over; the caller's registers lie on the stack in this order.
// Int 1Bh, Ctrl-Break, is only noted.
asm(R"(
    .pushsection .text
    .code16
    .globl DivideErrorEntry, CtrlCEntry, CriticalErrorEntry, BreakEntry
DivideErrorEntry:
    mov %sp, %bp
    movzwl 0(%bp), %eax
    movzwl 2(%bp), %edx
    mov %cs, %bx
    mov %bx, %ds
    mov %bx, %es
    movzwl %sp, %esp
    cld
    pushl %edx
    pushl %eax
    calll DivideErrorAt

CtrlCEntry:
    mov %cs, %bx
    mov %bx, %ds
    mov %bx, %es
    movzwl %sp, %esp
    cld
    calll CtrlCStop

CriticalErrorEntry:
    movw %di, %cs:CriticalDeviceCode
    movb $1, %cs:CriticalErrorSeen
    testb $0x08, %ah
    jz 1f
    movb $3, %al
    iret
1:  addw $6, %sp
    pop %ax
    pop %bx
    pop %cx
    pop %dx
    pop %si
    pop %di
    pop %bp
    pop %ds
    pop %es
    push %bp
    mov %sp, %bp
    orw $1, 6(%bp)
    pop %bp
    iret

BreakEntry:
    movb $1, %cs:BreakPending
    iret
    .code16gcc
    .popsection
)");
