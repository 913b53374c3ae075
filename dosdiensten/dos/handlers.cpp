// The handlers of interrupts 00h (divide error), 23h (Ctrl-C) and 24h (critical error), saved and
// put back through the vectors, and the stop location of a code address.
//
// The entries are plain 16-bit code: they run with whatever the interrupted code had in the segment
// registers, and only then call into the compiled code (which returns with a 32-bit return address).

#include "dosdiensten/console.h"
#include "dosdiensten/dos/critical_error.h"
#include "dosdiensten/dos/vectors.h"
#include "dosdiensten/msdos.h"

extern "C" {
volatile bool CriticalErrorSeen;
volatile uint16_t CriticalDeviceCode;

void DivideErrorEntry();
void CtrlCEntry();
void CriticalErrorEntry();

[[noreturn, gnu::used, gnu::regparm(0)]] void DivideErrorAt(uint32_t offset, uint32_t segment) {
    uint16_t ownSegment;
    asm("mov %%cs, %0" : "=r"(ownSegment));
    RunTimeStop(200,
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
asm(R"(
    .pushsection .text
    .code16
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
    .code16gcc
    .popsection
)");

namespace {
dos::SavedVector divideError;
dos::SavedVector ctrlC;
dos::SavedVector criticalError;
} // namespace

namespace msdos {

void InstallHandlers() {
    divideError.Take(0x00, DivideErrorEntry);
    ctrlC.Take(0x23, CtrlCEntry);
    criticalError.Take(0x24, CriticalErrorEntry);
}

void RestoreHandlers() {
    divideError.PutBack(0x00);
    ctrlC.PutBack(0x23);
    criticalError.PutBack(0x24);
}

// The tiny model has one segment, loaded at the image's start: the code's segment is 0000 and its
// offset is the address as linked, which addr2line reads from the program's ELF file.
CodeLocation LocationOf(const void* codeAddress) {
    return {0, static_cast<uint16_t>(reinterpret_cast<uintptr_t>(codeAddress))};
}

} // namespace msdos
