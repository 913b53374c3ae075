#pragma once

// The start and the end of each MS-DOS call, as a platform that carries the calls out itself (the
// Linux host, a page in a browser) tells them to the one watcher of the run: the start before
// anything is done, with the registers the call is given, and the end with the registers it gives
// back, both as dos_registers.h describes the function. The trace is such a watcher; so is what
// fails a call on purpose (a watcher's start may fail it with an error number of its choice, or
// let a read or a write move fewer bytes) and a page's Step control (a start may wait). Without a watcher a call costs one test of a pointer.

#include <stdint.h>

#include "dosdiensten/dos_numbers.h"
#include "dosdiensten/dos_registers.h"

namespace msdos {

// The registers of one call as such a platform holds them: the 16-bit registers as DOS would have
// them, and for a pointer the pointer itself.
struct CallRegisters {
    uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
    bool carry = false;
    const void* dsdx = nullptr;
    const void* esdi = nullptr;
    const void* dssi = nullptr;

    template <Register which> void Put(const void* pointer) {
        if constexpr (which == Register::EsDiText)
            esdi = pointer;
        else if constexpr (which == Register::DsSiText)
            dssi = pointer;
        else
            dsdx = pointer;
    }
};

// What a watcher's start makes of a call. As it stands, the call goes on.
struct CallAnswer {
    // Not kNoError: the call fails with it at once and does nothing, where the function has error
    // numbers (from 39h); others go on.
    uint16_t error = kNoError;
    // From 0, for 3Fh and 40h: at most that many of the bytes asked for move, and the call answers
    // with their number and no error, as a full disk does; 0 moves none (the function not carried
    // out: a write of 0 bytes would cut the file).
    int32_t shortCount = -1;

    constexpr bool Injected() const { return error != kNoError || shortCount >= 0; }
};

class CallWatcher {
  public:
    // Before the call does anything.
    virtual CallAnswer Starting(uint16_t function, const CallRegisters& in) = 0;
    // After it, with what it gives back (never for 4Ch, which does not return).
    virtual void Ended(uint16_t function, const CallRegisters& in, const CallRegisters& out) = 0;

  protected:
    ~CallWatcher() = default;
};

// The run's watcher; nullptr: none.
inline CallWatcher* callWatcher = nullptr;

} // namespace msdos
