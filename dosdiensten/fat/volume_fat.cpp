// The FAT: entries of 12, 16 or 28 bits read and set in every copy, chains walked, clusters taken
// and given back, the free ones counted.
#include "dosdiensten/fat/volume.h"

namespace fat {

namespace {

constexpr uint32_t kFree = 0;

// Where a cluster's entry begins in a FAT copy, in bytes.
uint32_t EntryOffset(FatType type, uint32_t cluster) {
    switch (type) {
    case FatType::Fat12:
        return cluster + cluster / 2;
    case FatType::Fat16:
        return cluster * 2;
    case FatType::Fat32:
        break;
    }
    return cluster * 4;
}

} // namespace

uint32_t Volume::EndOfChain() const {
    return layout_.type == FatType::Fat12 ? 0xFFF : layout_.type == FatType::Fat16 ? 0xFFFF : 0x0FFFFFFF;
}

bool Volume::IsEnd(uint32_t value) const {
    return value >= (EndOfChain() & ~7u);
}

msdos::Result<uint32_t> Volume::FatEntry(uint32_t cluster) {
    if (cluster >= layout_.clusterCount + 2)
        return msdos::Failure{msdos::kSectorNotFound};
    uint32_t offset = EntryOffset(layout_.type, cluster);
    uint16_t error;
    const uint8_t* data = cache_.Fetch(layout_.fatStart + offset / kSectorBytes, SectorRole::Fat, error);
    if (data == nullptr)
        return msdos::Failure{error};
    uint32_t at = offset % kSectorBytes;
    switch (layout_.type) {
    case FatType::Fat12: {
        uint32_t low = data[at];
        uint32_t high;
        if (at + 1 < kSectorBytes) {
            high = data[at + 1];
        } else {
            const uint8_t* next = cache_.Fetch(layout_.fatStart + offset / kSectorBytes + 1, SectorRole::Fat, error);
            if (next == nullptr)
                return msdos::Failure{error};
            high = next[0];
        }
        uint32_t pair = low | high << 8;
        return (cluster & 1) != 0 ? pair >> 4 : pair & 0xFFF;
    }
    case FatType::Fat16:
        return static_cast<uint32_t>(data[at] | data[at + 1] << 8);
    case FatType::Fat32:
        break;
    }
    uint32_t value = data[at] | data[at + 1] << 8 | data[at + 2] << 16 | static_cast<uint32_t>(data[at + 3]) << 24;
    return value & 0x0FFFFFFF;
}

bool Volume::SpansSectors(uint32_t cluster) const {
    return layout_.type == FatType::Fat12 && EntryOffset(FatType::Fat12, cluster) % kSectorBytes == kSectorBytes - 1;
}

namespace {

// The bits of a FAT12 entry across two sectors that lie in the first of them: an even cluster's low
// byte, an odd one's low nibble. The rest lie in the second.
uint32_t FirstSectorBits(uint32_t cluster) {
    return (cluster & 1) != 0 ? 0x00F : 0x0FF;
}

} // namespace

bool Volume::Holdable(uint32_t cluster, uint32_t across) {
    if (!ValidCluster(cluster) || cluster == across || SpansSectors(cluster))
        return false;
    msdos::Result<uint32_t> value = FatEntry(cluster);
    return value.Ok() && value.Value() == kFree;
}

bool Volume::TryPlan(SpanPlan& plan, uint32_t cluster, uint32_t old, const uint32_t* steps, uint8_t count) {
    plan = {};
    for (uint8_t i = 0; i + 1 < count; ++i) {
        uint32_t between = steps[i];
        if (between == old || between == steps[count - 1] || IsEnd(between))
            continue;
        bool heldAlready = plan.heldCount > 0 && plan.held[0] == between;
        if (!heldAlready) {
            if (!Holdable(between, cluster))
                return false;
            plan.held[plan.heldCount++] = between;
        }
    }
    for (uint8_t i = 0; i < count; ++i)
        plan.steps[i] = steps[i];
    plan.stepCount = count;
    plan.possible = true;
    return true;
}

Volume::SpanPlan Volume::PlanAcross(uint32_t cluster, uint32_t old, uint32_t value) {
    SpanPlan plan{};
    const uint32_t halves[] = {FirstSectorBits(cluster), 0xFFF & ~FirstSectorBits(cluster)};
    // Two writes: one half, then the other. The value between is the new half beside the old one.
    for (uint32_t half : halves) {
        const uint32_t steps[] = {(value & half) | (old & ~half & 0xFFF), value};
        if (TryPlan(plan, cluster, old, steps, 2))
            return plan;
    }
    // Three: one half through a value of its own first, so that both values between can be ends,
    // free clusters held meanwhile, or the old or new value.
    for (uint32_t half : halves) {
        uint32_t unit = half & (~half + 1);
        for (uint32_t own = 0; own <= half; own += unit) {
            const uint32_t steps[] = {own | (old & ~half & 0xFFF), own | (value & ~half & 0xFFF), value};
            if (TryPlan(plan, cluster, old, steps, 3))
                return plan;
        }
    }
    return {};
}

bool Volume::CanSetAtOnce(uint32_t cluster, uint32_t value) {
    if (!SpansSectors(cluster))
        return true;
    msdos::Result<uint32_t> old = FatEntry(cluster);
    return old.Ok() && PlanAcross(cluster, old.Value(), value).possible;
}

uint16_t Volume::SetFatEntry(uint32_t cluster, uint32_t value) {
    if (!ValidCluster(cluster))
        return msdos::kSectorNotFound;
    if (!SpansSectors(cluster))
        return WriteFatEntry(cluster, value);
    msdos::Result<uint32_t> old = FatEntry(cluster);
    if (!old.Ok())
        return old.Error();
    SpanPlan plan = PlanAcross(cluster, old.Value(), value);
    if (!plan.possible)
        return msdos::kGeneralFailure; // the callers ask CanSetAtOnce first
    for (uint8_t i = 0; i < plan.heldCount; ++i)
        if (uint16_t error = WriteFatEntry(plan.held[i], EndOfChain()); error != 0)
            return error;
    // Each step changes one half: one sector's write.
    uint32_t now = old.Value();
    for (uint8_t i = 0; i < plan.stepCount; ++i) {
        if (plan.steps[i] == now)
            continue;
        if (uint16_t error = WriteFatEntry(cluster, plan.steps[i]); error != 0)
            return error;
        now = plan.steps[i];
    }
    for (uint8_t i = 0; i < plan.heldCount; ++i)
        if (uint16_t error = WriteFatEntry(plan.held[i], kFree); error != 0)
            return error;
    return 0;
}

uint16_t Volume::WriteFatEntry(uint32_t cluster, uint32_t value) {
    if (uint16_t error = MarkCountUnknown(); error != 0)
        return error;
    uint32_t offset = EntryOffset(layout_.type, cluster);
    // Every copy, the first first: it is the one that holds when a run stops between them.
    for (uint32_t copy = 0; copy < layout_.fatCount; ++copy) {
        uint32_t sector = layout_.fatStart + copy * layout_.fatSectors + offset / kSectorBytes;
        uint32_t at = offset % kSectorBytes;
        uint16_t error;
        if (SpansSectors(cluster)) {
            // Each sector whose half changes, the first first (SetFatEntry changes one at a time).
            bool odd = (cluster & 1) != 0;
            const bool halves[] = {true, false};
            for (bool first : halves) {
                uint8_t* data = cache_.Fetch(first ? sector : sector + 1, SectorRole::Fat, error);
                if (data == nullptr)
                    return error;
                uint8_t& byte = first ? data[at] : data[0];
                uint8_t was = byte;
                if (first)
                    byte = odd ? static_cast<uint8_t>((byte & 0x0F) | (value & 0x0F) << 4) : static_cast<uint8_t>(value);
                else
                    byte = odd ? static_cast<uint8_t>(value >> 4) : static_cast<uint8_t>((byte & 0xF0) | (value >> 8 & 0x0F));
                if (byte == was)
                    continue;
                if (uint16_t stored = cache_.Store(first ? sector : sector + 1, SectorRole::Fat); stored != 0)
                    return stored;
            }
            continue;
        }
        uint8_t* data = cache_.Fetch(sector, SectorRole::Fat, error);
        if (data == nullptr)
            return error;
        switch (layout_.type) {
        case FatType::Fat12:
            if ((cluster & 1) != 0) {
                data[at] = static_cast<uint8_t>((data[at] & 0x0F) | (value & 0x0F) << 4);
                data[at + 1] = static_cast<uint8_t>(value >> 4);
            } else {
                data[at] = static_cast<uint8_t>(value);
                data[at + 1] = static_cast<uint8_t>((data[at + 1] & 0xF0) | (value >> 8 & 0x0F));
            }
            break;
        case FatType::Fat16:
            data[at] = static_cast<uint8_t>(value);
            data[at + 1] = static_cast<uint8_t>(value >> 8);
            break;
        case FatType::Fat32:
            data[at] = static_cast<uint8_t>(value);
            data[at + 1] = static_cast<uint8_t>(value >> 8);
            data[at + 2] = static_cast<uint8_t>(value >> 16);
            data[at + 3] = static_cast<uint8_t>((data[at + 3] & 0xF0) | (value >> 24 & 0x0F));
            break;
        }
        if (uint16_t stored = cache_.Store(sector, SectorRole::Fat); stored != 0)
            return stored;
    }
    listener_.Tell({VolumeEventKind::FatEntrySet, SectorRole::Fat, 0, 0, cluster, value});
    return 0;
}

msdos::Result<uint32_t> Volume::Next(uint32_t cluster) {
    msdos::Result<uint32_t> value = FatEntry(cluster);
    if (!value.Ok())
        return value;
    if (IsEnd(value.Value()))
        return 0;
    if (value.Value() == kFree || value.Value() == 1 || value.Value() == (EndOfChain() & ~8u))
        return msdos::Failure{msdos::kDataError}; // a chain through a free, reserved or bad cluster
    if (!ValidCluster(value.Value()))
        return msdos::Failure{msdos::kSectorNotFound};
    return value;
}

msdos::Result<uint32_t> Volume::Allocate(uint32_t linkFrom) {
    uint32_t count = layout_.clusterCount;
    uint32_t cluster = ValidCluster(nextFree_) ? nextFree_ : 2;
    for (uint32_t tried = 0; tried < count; ++tried, cluster = cluster + 1 < count + 2 ? cluster + 1 : 2) {
        // A FAT12 entry across two sectors cannot be set in one write: such clusters stay free.
        // Nor is a FAT32 root directory's first cluster ever taken, even where its entry says free.
        if (SpansSectors(cluster) || (layout_.type == FatType::Fat32 && cluster == layout_.rootCluster))
            continue;
        msdos::Result<uint32_t> value = FatEntry(cluster);
        if (!value.Ok())
            return value;
        if (value.Value() != kFree)
            continue;
        if (linkFrom != 0 && !CanSetAtOnce(linkFrom, cluster))
            continue;
        if (uint16_t error = SetFatEntry(cluster, EndOfChain()); error != 0)
            return msdos::Failure{error};
        nextFree_ = cluster + 1;
        if (freeKnown_ && freeCount_ > 0)
            --freeCount_;
        return cluster;
    }
    return 0;
}

uint16_t Volume::FreeChain(uint32_t first) {
    uint32_t cluster = first;
    for (uint32_t steps = 0; cluster != 0 && steps < layout_.clusterCount; ++steps) {
        // An entry that cannot be freed without naming another file's cluster on the way is left
        // as it is, with the rest of the chain: lost clusters, never a cross-link.
        if (!CanSetAtOnce(cluster, kFree))
            return 0;
        msdos::Result<uint32_t> next = Next(cluster);
        // A chain that goes wrong further on is freed up to there; the rest is left alone.
        if (uint16_t error = SetFatEntry(cluster, kFree); error != 0)
            return error;
        if (freeKnown_)
            ++freeCount_;
        if (!next.Ok())
            return 0;
        cluster = next.Value();
    }
    return 0;
}

msdos::Result<uint32_t> Volume::CountFree() {
    if (freeKnown_)
        return freeCount_;
    uint32_t free = 0;
    for (uint32_t cluster = 2; cluster < layout_.clusterCount + 2; ++cluster) {
        msdos::Result<uint32_t> value = FatEntry(cluster);
        if (!value.Ok())
            return value;
        free += value.Value() == kFree;
    }
    freeKnown_ = true;
    freeCount_ = free;
    return free;
}

uint16_t Volume::CheckChain(uint32_t first, uint32_t size) {
    uint32_t clusterBytes = ClusterBytes();
    uint32_t needed = size / clusterBytes + (size % clusterBytes != 0);
    if (first == 0)
        return size == 0 ? 0 : msdos::kDataError;
    if (!ValidCluster(first))
        return msdos::kSectorNotFound;
    uint32_t cluster = first;
    uint32_t length = 1;
    for (;;) {
        msdos::Result<uint32_t> next = Next(cluster);
        if (!next.Ok())
            return next.Error();
        if (next.Value() == 0)
            break;
        if (++length > layout_.clusterCount)
            return msdos::kDataError; // a loop
        cluster = next.Value();
    }
    return length < needed ? msdos::kDataError : 0;
}

uint16_t Volume::ZeroCluster(uint32_t cluster, SectorRole role) {
    uint32_t sector = SectorOf(cluster);
    for (uint32_t i = 0; i < layout_.sectorsPerCluster; ++i) {
        uint8_t* data = cache_.Claim(sector + i);
        __builtin_memset(data, 0, kSectorBytes);
        if (uint16_t error = cache_.Store(sector + i, role); error != 0)
            return error;
    }
    return 0;
}

} // namespace fat
