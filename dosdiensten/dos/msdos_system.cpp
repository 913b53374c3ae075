// The clock and the version of interrupt 21h (2Ah, 2Ch, 30h), and what the program was started with,
// read from its program segment prefix: the command tail at 80h, the environment whose segment
// stands at 2Ch, and after the environment's strings the program's path (DOS 3 and later).

#include "dosdiensten/dos/registers.h"
#include "dosdiensten/msdos.h"

namespace {

using dos::Interrupt21;
using dos::Registers;

// The tiny model's one segment begins with the program segment prefix.
constexpr uint16_t kCommandTailOffset = 0x80;
constexpr uint16_t kEnvironmentSegmentOffset = 0x2C;

// An offset in the program's own segment as a pointer the compiler cannot see through: a constant
// address would look to it like an access beyond an object.
template <class T> const T* InOwnSegment(uint16_t offset) {
    const T* at;
    asm("" : "=r"(at) : "0"(uint32_t(offset)));
    return at;
}

uint8_t FarByte(uint16_t segment, uint16_t offset) {
    uint8_t value;
    asm volatile("mov %w1, %%fs\n\tmovb %%fs:(%2), %0" : "=q"(value) : "r"(segment), "r"(uint32_t(offset)));
    return value;
}

uint16_t EnvironmentSegment() {
    return *InOwnSegment<uint16_t>(kEnvironmentSegmentOffset);
}

// Copies the zero-terminated string at segment:offset, at most room bytes and a zero; its length.
uint16_t CopyFarString(uint16_t segment, uint16_t offset, char* into, uint16_t room) {
    uint16_t length = 0;
    while (uint8_t c = FarByte(segment, static_cast<uint16_t>(offset + length))) {
        if (length < room)
            into[length] = static_cast<char>(c);
        ++length;
    }
    into[length < room ? length : room] = 0;
    return length;
}

// The offset right after the zero-terminated string at offset.
uint16_t AfterString(uint16_t segment, uint16_t offset) {
    while (FarByte(segment, offset) != 0)
        ++offset;
    return static_cast<uint16_t>(offset + 1);
}

} // namespace

namespace msdos {

Date GetDate() {
    Registers r;
    LoadCall<kGetDate>(r);
    Interrupt21(r);
    return {TakeResult<kGetDate, 0>(r), static_cast<uint8_t>(TakeResult<kGetDate, 1>(r)),
            static_cast<uint8_t>(TakeResult<kGetDate, 2>(r)), static_cast<uint8_t>(TakeResult<kGetDate, 3>(r))};
}

Time GetTime() {
    Registers r;
    LoadCall<kGetTime>(r);
    Interrupt21(r);
    return {static_cast<uint8_t>(TakeResult<kGetTime, 0>(r)), static_cast<uint8_t>(TakeResult<kGetTime, 1>(r)),
            static_cast<uint8_t>(TakeResult<kGetTime, 2>(r)), static_cast<uint8_t>(TakeResult<kGetTime, 3>(r))};
}

Version GetVersion() {
    Registers r;
    LoadCall<kGetVersion>(r);
    Interrupt21(r);
    return {static_cast<uint8_t>(TakeResult<kGetVersion, 0>(r)), static_cast<uint8_t>(TakeResult<kGetVersion, 1>(r))};
}

uint8_t CommandTail(uint8_t (&tail)[126]) {
    const uint8_t* kept = InOwnSegment<uint8_t>(kCommandTailOffset);
    uint8_t length = kept[0] < sizeof tail ? kept[0] : sizeof tail;
    for (uint8_t i = 0; i < length; ++i) {
        if (kept[1 + i] == '\r') { // the tail ends at its CR, whatever the count says
            length = i;
            break;
        }
        tail[i] = kept[1 + i];
    }
    return length;
}

uint16_t ProgramPath(char* path, uint16_t room) {
    const uint16_t segment = EnvironmentSegment();
    path[0] = 0;
    if (segment == 0)
        return 0;
    // After the strings: the empty string that ends them, a word (the count of strings that follow,
    // 1), then the path.
    uint16_t offset = 0;
    while (FarByte(segment, offset) != 0)
        offset = AfterString(segment, offset);
    const uint16_t count = static_cast<uint16_t>(FarByte(segment, static_cast<uint16_t>(offset + 1)) |
                                                 FarByte(segment, static_cast<uint16_t>(offset + 2)) << 8);
    if (count == 0)
        return 0;
    return CopyFarString(segment, static_cast<uint16_t>(offset + 3), path, room);
}

bool EnvironmentValue(const char* name, char* value, uint16_t room) {
    const uint16_t segment = EnvironmentSegment();
    value[0] = 0;
    if (segment == 0)
        return false;
    for (uint16_t offset = 0; FarByte(segment, offset) != 0; offset = AfterString(segment, offset)) {
        uint16_t i = 0;
        while (name[i] != 0 && FarByte(segment, static_cast<uint16_t>(offset + i)) == static_cast<uint8_t>(name[i]))
            ++i;
        if (name[i] == 0 && FarByte(segment, static_cast<uint16_t>(offset + i)) == '=') {
            CopyFarString(segment, static_cast<uint16_t>(offset + i + 1), value, room);
            return true;
        }
    }
    return false;
}

} // namespace msdos
