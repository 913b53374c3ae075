#pragma once

// The registers of each MS-DOS function that msdos.h calls, described once: the register each
// argument of its msdos.h function goes into, and the registers its results come back in. The DOS
// platform loads and reads the registers of int 21h by it (dos/call_dos.h), and a trace shows each
// call by it as a DOS reference book writes it: AH=3Ch CX=0000h DS:DX->"BESTAND.DAT", then CF=0
// AX=0005h. Constants and templates only: nothing of it is left in a program but the moves of the
// registers themselves.

#include <stddef.h>
#include <stdint.h>

#include "dosdiensten/dos_numbers.h"

namespace msdos {

enum class Register : uint8_t {
    None,
    AL,
    AH,
    AX,
    BX,
    CH,
    CL,
    CX,
    DH,
    DL,
    DX,
    CxDx, // 32 bits: CX the high word, DX the low one (42h's offset)
    DxAx, // 32 bits: DX the high word, AX the low one (42h's position)
    DxCx, // 32 bits: DX the high word, CX the low one (the date and time words of a stamp)
    DsDxText, // DS:DX -> a zero-terminated name
    DsDxData, // DS:DX -> bytes of the call's own (40h's data, 1Ah's area)
    EsDiText, // ES:DI -> a zero-terminated name
    DsSiText, // DS:SI -> a buffer the call fills with a zero-terminated text
};

constexpr bool IsPointer(Register r) {
    return r >= Register::DsDxText;
}
constexpr bool IsPair(Register r) {
    return r >= Register::CxDx && r <= Register::DxCx;
}

struct FunctionRegisters {
    uint16_t function;
    Register in[3];  // the msdos.h function's arguments, in their order
    Register out[4]; // its results, in their order: a Result's value, the four words of 36h
    bool carry;      // CF set tells a failure, with its error number in AX (the functions from 39h)
};

// In the order of the function numbers, as dos_numbers.h names them.
inline constexpr FunctionRegisters kFunctionRegisters[] = {
    {kWriteCharacter, {Register::DL}, {}, false},
    {kSelectDrive, {Register::DL}, {}, false},
    {kCurrentDrive, {}, {Register::AL}, false},
    {kSetTransferArea, {Register::DsDxData}, {}, false},
    {kGetDate, {}, {Register::CX, Register::DH, Register::DL, Register::AL}, false},
    {kGetTime, {}, {Register::CH, Register::CL, Register::DH, Register::DL}, false},
    {kGetVersion, {}, {Register::AL, Register::AH}, false},
    {kGetDriveFigures, {Register::DL}, {Register::AX, Register::BX, Register::CX, Register::DX}, false},
    {kMakeDirectory, {Register::DsDxText}, {}, true},
    {kRemoveDirectory, {Register::DsDxText}, {}, true},
    {kChangeDirectory, {Register::DsDxText}, {}, true},
    {kCreateFile, {Register::DsDxText, Register::CX}, {Register::AX}, true},
    {kOpenFile, {Register::DsDxText, Register::AL}, {Register::AX}, true},
    {kCloseHandle, {Register::BX}, {}, true},
    {kReadHandle, {Register::BX, Register::DsDxData, Register::CX}, {Register::AX}, true},
    {kWriteHandle, {Register::BX, Register::DsDxData, Register::CX}, {Register::AX}, true},
    {kDeleteFile, {Register::DsDxText}, {}, true},
    {kMovePointer, {Register::BX, Register::AL, Register::CxDx}, {Register::DxAx}, true},
    {kGetCurrentDirectory, {Register::DL, Register::DsSiText}, {Register::DsSiText}, true},
    {kTerminate, {Register::AL}, {}, false},
    {kFindFirst, {Register::DsDxText, Register::CX}, {}, true},
    {kFindNext, {}, {}, true},
    {kRenameFile, {Register::DsDxText, Register::EsDiText}, {}, true},
    {kGetAttributes, {Register::DsDxText}, {Register::CX}, true},
    {kSetAttributes, {Register::DsDxText, Register::CX}, {}, true},
    {kGetFileTime, {Register::BX}, {Register::DxCx}, true},
    {kSetFileTime, {Register::BX, Register::DxCx}, {}, true},
};

constexpr bool InFunctionOrder() {
    for (size_t i = 1; i < sizeof kFunctionRegisters / sizeof kFunctionRegisters[0]; ++i)
        if (kFunctionRegisters[i - 1].function >= kFunctionRegisters[i].function)
            return false;
    return true;
}
static_assert(InFunctionOrder(), "each function once, in rising order");

// The description of a function; one of no registers for a function not described.
constexpr const FunctionRegisters& RegistersOf(uint16_t function) {
    for (const FunctionRegisters& entry : kFunctionRegisters)
        if (entry.function == function)
            return entry;
    return kFunctionRegisters[0];
}
constexpr bool Described(uint16_t function) {
    for (const FunctionRegisters& entry : kFunctionRegisters)
        if (entry.function == function)
            return true;
    return false;
}

// The registers of one call, as a platform holds them: R has ax, bx, cx and dx, and takes a
// pointer by R::Put<Register>(const void*).
template <Register which, class R> constexpr void Load(R& r, uint32_t value) {
    if constexpr (which == Register::AL) // after AH: AL is 0 for a function of two digits
        r.ax = static_cast<uint16_t>(r.ax | static_cast<uint8_t>(value));
    else if constexpr (which == Register::AX)
        r.ax = static_cast<uint16_t>(value);
    else if constexpr (which == Register::BX)
        r.bx = static_cast<uint16_t>(value);
    else if constexpr (which == Register::CX)
        r.cx = static_cast<uint16_t>(value);
    else if constexpr (which == Register::DL)
        r.dx = static_cast<uint8_t>(value);
    else if constexpr (which == Register::DX)
        r.dx = static_cast<uint16_t>(value);
    else if constexpr (which == Register::CxDx) {
        r.cx = static_cast<uint16_t>(value >> 16);
        r.dx = static_cast<uint16_t>(value);
    } else if constexpr (which == Register::DxCx) {
        r.dx = static_cast<uint16_t>(value >> 16);
        r.cx = static_cast<uint16_t>(value);
    } else
        static_assert(which == Register::AX, "a number in a pointer's register");
}
template <Register which, class R> constexpr void Load(R& r, const void* pointer) {
    static_assert(IsPointer(which), "a pointer in a number's register");
    r.template Put<which>(pointer);
}

// A register's value: 16 bits, or 32 for a pair.
template <Register which, class R> constexpr auto Take(const R& r) {
    if constexpr (which == Register::AL)
        return static_cast<uint16_t>(r.ax & 0xFF);
    else if constexpr (which == Register::AH)
        return static_cast<uint16_t>(r.ax >> 8);
    else if constexpr (which == Register::AX)
        return r.ax;
    else if constexpr (which == Register::BX)
        return r.bx;
    else if constexpr (which == Register::CH)
        return static_cast<uint16_t>(r.cx >> 8);
    else if constexpr (which == Register::CL)
        return static_cast<uint16_t>(r.cx & 0xFF);
    else if constexpr (which == Register::CX)
        return r.cx;
    else if constexpr (which == Register::DH)
        return static_cast<uint16_t>(r.dx >> 8);
    else if constexpr (which == Register::DL)
        return static_cast<uint16_t>(r.dx & 0xFF);
    else if constexpr (which == Register::DX)
        return r.dx;
    else if constexpr (which == Register::DxAx)
        return uint32_t(r.dx) << 16 | r.ax;
    else if constexpr (which == Register::DxCx)
        return uint32_t(r.dx) << 16 | r.cx;
    else
        static_assert(which == Register::AX, "a pointer's register read as a number");
}

// One argument in its register, in the pass of numbers or in that of pointers: numbers first, as
// the hand-written calls load them, so that both give the same code.
template <Register which, bool pointers, class R, class A> constexpr void LoadInPass(R& r, A a) {
    if constexpr (which != Register::None && IsPointer(which) == pointers)
        Load<which>(r, a);
}
struct NoArgument {};

// AH (and AL for a number of four digits) set to the function, and its arguments in their
// registers: the same for the DOS platform and a trace.
template <uint16_t function, class R, class A = NoArgument, class B = NoArgument, class C = NoArgument>
constexpr void LoadCall(R& r, A a = {}, B b = {}, C c = {}) {
    constexpr const FunctionRegisters& use = RegistersOf(function);
    static_assert(Described(function), "a function without its registers described");
    constexpr int given = !__is_same(A, NoArgument) + !__is_same(B, NoArgument) + !__is_same(C, NoArgument);
    constexpr int wanted = (use.in[0] != Register::None) + (use.in[1] != Register::None) +
                           (use.in[2] != Register::None);
    static_assert(given == wanted, "the arguments are not the function's registers");
    r.ax = FunctionAx(function);
    LoadInPass<use.in[0], false>(r, a);
    LoadInPass<use.in[1], false>(r, b);
    LoadInPass<use.in[2], false>(r, c);
    LoadInPass<use.in[0], true>(r, a);
    LoadInPass<use.in[1], true>(r, b);
    LoadInPass<use.in[2], true>(r, c);
}

// The function's result number `index` (0 for a Result's value) from the registers it came back in.
// A result put into the register it comes back in, as MS-DOS would leave it: for a platform that
// carries the call out itself and shows it in registers.
template <Register which, class R> constexpr void Store(R& r, uint32_t value) {
    const uint8_t low = static_cast<uint8_t>(value);
    if constexpr (which == Register::AL)
        r.ax = static_cast<uint16_t>((r.ax & 0xFF00) | low);
    else if constexpr (which == Register::AH)
        r.ax = static_cast<uint16_t>((r.ax & 0x00FF) | low << 8);
    else if constexpr (which == Register::CH)
        r.cx = static_cast<uint16_t>((r.cx & 0x00FF) | low << 8);
    else if constexpr (which == Register::CL)
        r.cx = static_cast<uint16_t>((r.cx & 0xFF00) | low);
    else if constexpr (which == Register::DH)
        r.dx = static_cast<uint16_t>((r.dx & 0x00FF) | low << 8);
    else if constexpr (which == Register::DL)
        r.dx = static_cast<uint16_t>((r.dx & 0xFF00) | low);
    else if constexpr (which == Register::DxAx) {
        r.dx = static_cast<uint16_t>(value >> 16);
        r.ax = static_cast<uint16_t>(value);
    } else if constexpr (which == Register::None || IsPointer(which))
        ; // a pointer's text is where the call was given it
    else
        Load<which>(r, value);
}
template <uint16_t function, size_t index = 0, class R> constexpr void StoreResult(R& r, uint32_t value) {
    Store<RegistersOf(function).out[index]>(r, value);
}

template <uint16_t function, size_t index = 0, class R> constexpr auto TakeResult(const R& r) {
    return Take<RegistersOf(function).out[index]>(r);
}

} // namespace msdos
