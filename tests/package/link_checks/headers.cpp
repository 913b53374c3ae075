// The C++ freestanding headers in a program of one's own: std::array, std::exchange, placement new,
// numeric limits and type traits, the same on Linux and as a .COM.

#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>
#include <type_traits>
#include <utility>

#include "dosdiensten/console.h"
#include "dosdiensten/program.h"

// Writes a labelled result for each library feature it tries and calls CheckIo after every line;
// the exchange in Getallen comes first, because both the sum and the later Paar are made from what
// it leaves.
struct Paar {
    std::int32_t eerste, tweede;
    Paar(std::int32_t a, std::int32_t b) : eerste(a), tweede(b) {}
};

static_assert(std::is_same_v<std::int32_t, int32_t> && std::is_trivially_copyable_v<Paar>);
static_assert(CHAR_BIT == 8 && sizeof(std::size_t) == sizeof(void*));

// Raw static bytes with the alignment of Paar: no constructor has to run before ProgramMain, and
// no heap is needed. Getallen likewise simply starts as zeros.
alignas(Paar) std::byte Plaats[sizeof(Paar)];
std::array<std::int32_t, 4> Getallen;

void ProgramMain() {
    ClearScreen();
    Getallen = {1, 2, 3, 4};
    // Gives back the old 1 and leaves 10 in its place, so the sum below is 10 + 2 + 3 + 4 = 19.
    const std::int32_t vorige = std::exchange(Getallen[0], 10);
    std::int32_t som = 0;
    for (std::int32_t getal : Getallen)
        som += getal;
    WriteText("std::array: ");
    WriteNumber(som);
    EndLine();
    CheckIo();
    WriteText("std::exchange: ");
    WriteNumber(vorige);
    EndLine();
    CheckIo();
    // Builds Paar(1, 10) inside Plaats, so 11 is written; its destructor is trivial, so none has
    // to be called.
    const Paar* paar = new (Plaats) Paar(vorige, Getallen[0]);
    WriteText("placement new: ");
    WriteNumber(paar->eerste + paar->tweede);
    EndLine();
    CheckIo();
    WriteText("std::numeric_limits: ");
    WriteNumber(std::numeric_limits<std::int32_t>::max());
    WriteText(" ");
    WriteNumber(std::numeric_limits<std::uint16_t>::max());
    EndLine();
    CheckIo();
    EndProgram(0);
}
