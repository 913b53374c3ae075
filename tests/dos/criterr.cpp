// CRITERR.COM: the critical-error handler against a stand-in for DOS. An int 21h hook of this
// program raises interrupt 24h as DOS does when a device fails: for a name "*Fc" with "fail" allowed
// (it then answers the call with carry and error 83, as DOS does), for "*Nc" with only "abort"
// allowed, with the registers of the call on the stack in DOS's order; c is the device code. For 36h
// and drive 63h it raises it with "fail" allowed and answers FFFFh. Each line shows what the
// platform's call made of it. Last, "*C" raises interrupt 23h, DOS's Ctrl-C, inside the call.

#include "dosdiensten/console.h"
#include "dosdiensten/dos/vectors.h"
#include "dosdiensten/msdos.h"
#include "dosdiensten/program.h"

extern "C" {
dos::FarPointer OldDos;
uint8_t HandlerAnswer;   // AL after int 24h returned to the stand-in
uint8_t HandlerReturned; // 1: the handler returned to the stand-in when it should not have
uint16_t DeviceCode;
void FakeDos();
}

asm(R"(
    .pushsection .text
    .code16
FakeDos:
    cmp $0x36, %ah
    jne 1f
    cmp $0x63, %dl
    jne 9f
    push %ax
    push %di
    mov $0x38, %ah
    mov $0x02, %al
    mov $0x0002, %di
    int $0x24
    mov %al, %cs:HandlerAnswer
    pop %di
    pop %ax
    mov $0xFFFF, %ax
    iret
1:  cmp $0x3D, %ah
    jne 9f
    push %bx
    mov %dx, %bx
    cmpb $0x2A, (%bx)
    jne 8f
    cmpb $0x46, 1(%bx)
    je 2f
    cmpb $0x43, 1(%bx)
    je 3f
    # only abort allowed: the caller's registers on the stack, then int 24h
    movzbw 2(%bx), %bx
    sub $0x30, %bx
    mov %bx, %cs:DeviceCode
    pop %bx
    push %es
    push %ds
    push %bp
    push %di
    push %si
    push %dx
    push %cx
    push %bx
    push %ax
    mov %cs:DeviceCode, %di
    mov $0x00, %ah
    mov $0x02, %al
    int $0x24
    movb $1, %cs:HandlerReturned
    pop %ax
    pop %bx
    pop %cx
    pop %dx
    pop %si
    pop %di
    pop %bp
    pop %ds
    pop %es
    mov $0x1234, %ax
    iret
2:  push %di
    movzbw 2(%bx), %di
    sub $0x30, %di
    mov $0x38, %ah
    mov $0x02, %al
    int $0x24
    mov %al, %cs:HandlerAnswer
    pop %di
    pop %bx
    mov $83, %ax
    push %bp
    mov %sp, %bp
    orw $1, 6(%bp)
    pop %bp
    iret
3:  # Ctrl-C seen inside the call: the vector of int 21h is put back first, since the program ends here
    pop %bx
    push %ax
    push %ds
    xor %ax, %ax
    mov %ax, %ds
    cli
    mov %cs:OldDos, %ax
    mov %ax, 0x84
    mov %cs:OldDos+2, %ax
    mov %ax, 0x86
    sti
    pop %ds
    pop %ax
    int $0x23
    mov $0x1234, %ax
    iret
8:  pop %bx
9:  ljmp *%cs:OldDos
    .code16gcc
    .popsection
)");

namespace {

void Line(const char* label, uint16_t value) {
    WriteText(TextView(reinterpret_cast<const uint8_t*>(label), 2));
    WriteNumber(value, 0);
    EndLine();
    CheckIo();
}

} // namespace

void ProgramMain() {
    ClearScreen();
    OldDos = dos::GetVector(0x21);
    dos::SetVector(0x21, FakeDos);

    const auto failAllowed = msdos::OpenFile("*F2", 2);
    Line("F ", failAllowed.Error());
    Line("A ", HandlerAnswer);
    HandlerAnswer = 0;
    const auto abortOnly = msdos::OpenFile("*N0", 2);
    Line("N ", abortOnly.Error());
    Line("R ", HandlerReturned);
    const auto figures = msdos::GetDriveFigures(0x63);
    Line("S ", figures.sectorsPerCluster);
    Line("A ", HandlerAnswer);
    const auto afterwards = msdos::GetAttributes("D:\\KEYRUN.COM");
    Line("G ", afterwards.Error());

    (void)msdos::OpenFile("*C", 2);
    WriteText("niet bereikt");
    EndLine();
    dos::SetVector(0x21, OldDos);
    EndProgram(0);
}
