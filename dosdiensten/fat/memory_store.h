#pragma once

// A block store over bytes in memory that the caller owns: a volume held in memory, and the tests'.

#include <stdint.h>

#include "dosdiensten/fat/block_store.h"

namespace fat {

class MemoryStore final : public BlockStore {
public:
    // bytes holds sectors × 512 bytes; the store never writes outside them.
    MemoryStore(uint8_t* bytes, uint32_t sectors) : bytes_(bytes), sectors_(sectors) {}

    uint32_t SectorCount() const override { return sectors_; }
    uint16_t Read(uint32_t sector, uint8_t (&data)[kSectorBytes]) override;
    uint16_t Write(uint32_t sector, const uint8_t (&data)[kSectorBytes]) override;
    uint16_t Flush() override { return 0; }

private:
    uint8_t* bytes_;
    uint32_t sectors_;
};

} // namespace fat
