// Sectors in the caller's memory.
#include "dosdiensten/fat/memory_store.h"

#include "dosdiensten/dos_numbers.h"

namespace fat {

// Copies whole sectors between the caller's buffers and the memory block, refusing a number at or
// past the sector count before any byte moves.
uint16_t MemoryStore::Read(uint32_t sector, uint8_t (&data)[kSectorBytes]) {
    if (sector >= sectors_)
        return msdos::kSectorNotFound;
    // Widened before multiplying: sector 8388608 times 512 would wrap to 0 in 32 bits.
    __builtin_memcpy(data, bytes_ + static_cast<uint64_t>(sector) * kSectorBytes, kSectorBytes);
    return 0;
}

uint16_t MemoryStore::Write(uint32_t sector, const uint8_t (&data)[kSectorBytes]) {
    if (sector >= sectors_)
        return msdos::kSectorNotFound;
    __builtin_memcpy(bytes_ + static_cast<uint64_t>(sector) * kSectorBytes, data, kSectorBytes);
    return 0;
}

} // namespace fat
