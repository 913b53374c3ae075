// The entry of a .COM program at offset 100h, and the memory functions the compiler may call.
//
// DOS enters with CS = DS = ES = SS on the program's segment and SP at the top of it. The compiled
// code addresses memory through 32-bit registers, so the upper half of ESP must be zero; .bss is not
// part of the file and is zeroed here, which makes every global start at zero.

#include <stddef.h>
#include <stdint.h>

#include "dosdiensten/dos/entries.h"
#include "dosdiensten/program.h"

asm(R"(
    .pushsection .text.start, "ax"
    .code16
    .globl _start
_start:
    cld
    movzwl %sp, %esp
    mov $__bss_start, %di
    mov $__bss_end, %cx
    sub %di, %cx
    xor %al, %al
    rep stosb
    calll StartRun
    .code16gcc
    .popsection
)");

extern "C" {

void* memset(void* destination, int value, size_t count) {
    void* d = destination;
    asm volatile("rep stosb" : "+D"(d), "+c"(count) : "a"(value) : "memory");
    return destination;
}

void* memcpy(void* destination, const void* source, size_t count) {
    void* d = destination;
    asm volatile("rep movsb" : "+D"(d), "+S"(source), "+c"(count) : : "memory");
    return destination;
}

[[gnu::optimize("no-tree-loop-distribute-patterns")]] void* memmove(void* destination, const void* source,
                                                                    size_t count) {
    auto* d = static_cast<uint8_t*>(destination);
    auto* s = static_cast<const uint8_t*>(source);
    if (d <= s || d >= s + count)
        return memcpy(destination, source, count);
    while (count--)
        d[count] = s[count];
    return destination;
}

int memcmp(const void* a, const void* b, size_t count) {
    auto* x = static_cast<const uint8_t*>(a);
    auto* y = static_cast<const uint8_t*>(b);
    for (size_t i = 0; i < count; ++i)
        if (x[i] != y[i])
            return x[i] < y[i] ? -1 : 1;
    return 0;
}

size_t strlen(const char* text) {
    size_t n = 0;
    while (text[n])
        ++n;
    return n;
}
}
