// The sector cache: sets of two, write-through.
#include "dosdiensten/fat/sector_cache.h"

namespace fat {

// Keeps recently used sectors in memory and passes writes straight to the store. SlotFor makes the
// chosen way the newest of its set, so older_ ^ 1 names it afterwards; Fetch, Claim and Store all
// rely on that. A Store must therefore follow the Fetch or Claim of the same sector, with no other
// sector of its set asked for between.
void SectorCache::Forget() {
    for (auto& set : slots_)
        for (Slot& slot : set)
            slot.valid = false;
}

// Sectors 5, 517 and 1029 share set 5: asked for in that order, the third replaces 5. On a miss
// the slot stays invalid until the caller has its bytes, so a failed read leaves no false hit.
uint8_t* SectorCache::SlotFor(uint32_t sector, bool& hit) {
    uint32_t set = sector % kSets;
    for (uint32_t way = 0; way < kWays; ++way)
        if (slots_[set][way].valid && slots_[set][way].sector == sector) {
            older_[set] = static_cast<uint8_t>(way ^ 1);
            hit = true;
            return data_[set][way];
        }
    uint32_t way = older_[set];
    older_[set] = static_cast<uint8_t>(way ^ 1);
    slots_[set][way] = {sector, false};
    hit = false;
    return data_[set][way];
}

uint8_t* SectorCache::Fetch(uint32_t sector, SectorRole role, uint16_t& error) {
    bool hit;
    uint8_t* data = SlotFor(sector, hit);
    error = 0;
    if (hit)
        return data;
    ++reads_;
    error = store_->Read(sector, *reinterpret_cast<uint8_t(*)[kSectorBytes]>(data));
    if (error != 0)
        return nullptr;
    if (listener_.hear != nullptr)
        listener_.Tell({VolumeEventKind::SectorRead, role, 0, sector, 0, 0});
    slots_[sector % kSets][older_[sector % kSets] ^ 1].valid = true;
    return data;
}

// The slot still has its former bytes but already counts as valid, so the caller must fill all
// 512.
uint8_t* SectorCache::Claim(uint32_t sector) {
    bool hit;
    uint8_t* data = SlotFor(sector, hit);
    slots_[sector % kSets][older_[sector % kSets] ^ 1].valid = true;
    return data;
}

uint16_t SectorCache::Store(uint32_t sector, SectorRole role) {
    uint32_t set = sector % kSets;
    uint32_t way = older_[set] ^ 1u; // the way the last Fetch or Claim of this set gave
    Slot& slot = slots_[set][way];
    if (!slot.valid || slot.sector != sector)
        return msdos::kGeneralFailure; // a misuse: no sector of that number was just given out
    uint16_t error = store_->Write(sector, *reinterpret_cast<const uint8_t(*)[kSectorBytes]>(data_[set][way]));
    if (error != 0) {
        // The next Fetch then reads the sector from the store again.
        slot.valid = false;
        return error;
    }
    unflushed_ = true;
    listener_.Tell({VolumeEventKind::SectorWritten, role, 0, sector, 0, 0});
    return 0;
}

} // namespace fat
