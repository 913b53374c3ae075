#pragma once

// A bounded cache of sectors in front of a block store: 1024 sectors (512 KiB) in sets of two, the
// one used less lately giving way. Every write goes through to the store at once, in the order the
// volume makes it, so that what is on the medium is always what the volume's ordering left there;
// the cache keeps no write of its own back. A store that fails a write keeps the sector out of the
// cache, so that the cache never shows what the medium does not hold.

#include <stdint.h>

#include "dosdiensten/fat/block_store.h"
#include "dosdiensten/fat/volume_events.h"
#include "dosdiensten/dos_numbers.h"

namespace fat {

class SectorCache {
public:
    static constexpr uint32_t kSets = 512;
    static constexpr uint32_t kWays = 2;

    void Attach(BlockStore* store) {
        store_ = store;
        Forget();
    }
    void Forget();
    void Listen(const VolumeListener& listener) { listener_ = listener; }

    // The sector's bytes, read from the store when they are not held. The pointer holds until the
    // next call of the cache. The error is a critical one of the store.
    uint8_t* Fetch(uint32_t sector, SectorRole role, uint16_t& error);
    // A slot for a sector that is about to be written whole: nothing is read.
    uint8_t* Claim(uint32_t sector);
    // Writes the sector that the last Fetch or Claim gave, after the caller changed its bytes.
    uint16_t Store(uint32_t sector, SectorRole role);
    // The store flushed, when anything has been written since the last flush.
    uint16_t FlushStore() {
        if (!unflushed_)
            return 0;
        uint16_t error = store_->Flush();
        unflushed_ = error != 0;
        return error;
    }

    uint32_t ReadsFromStore() const { return reads_; }

private:
    struct Slot {
        uint32_t sector;
        bool valid;
    };
    uint8_t* SlotFor(uint32_t sector, bool& hit);

    BlockStore* store_ = nullptr;
    VolumeListener listener_{};
    Slot slots_[kSets][kWays] = {};
    uint8_t older_[kSets] = {}; // the way to give up next
    uint8_t data_[kSets][kWays][kSectorBytes];
    uint32_t reads_ = 0;
    bool unflushed_ = false;
};

static_assert(sizeof(uint8_t[SectorCache::kSets][SectorCache::kWays][kSectorBytes]) <= 1024 * 1024);

} // namespace fat
