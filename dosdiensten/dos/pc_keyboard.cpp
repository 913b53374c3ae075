// The keyboard through interrupt 16h, and the Ctrl-Break interrupt 1Bh, whose handler only sets
// BreakPending. The BIOS puts a key word of 0000h into the buffer on Ctrl-Break, so a waiting read
// ends with it.

#include "dosdiensten/dos/bios.h"
#include "dosdiensten/dos/entries.h"
#include "dosdiensten/dos/vectors.h"
#include "dosdiensten/pc.h"
#include "dosdiensten/upcalls.h"

namespace pc {

namespace {
dos::SavedVector ctrlBreak;
}

KeyStroke ReadKey() {
    uint16_t key = bios::Ax(bios::kReadKey);
    asm volatile("int $0x16" : "+a"(key) : : "memory", "cc");
    return {static_cast<uint8_t>(key), static_cast<uint8_t>(key >> 8)};
}

bool KeyWaiting() {
    bool empty;
    uint16_t function = bios::Ax(bios::kKeyStatus); // AX comes back with the key word
    asm volatile("int $0x16\n\tsetz %0" : "=qm"(empty), "+a"(function) : : "memory", "cc");
    return !empty;
}

void InstallBreakHandler() {
    ctrlBreak.Take(0x1B, BreakEntry);
}

void RestoreBreakHandler() {
    ctrlBreak.PutBack(0x1B);
}

} // namespace pc
