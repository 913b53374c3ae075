// Volumes made wrong on purpose: each structure that cannot be right gives a DOS error, and
// nothing hangs or writes through it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dosdiensten/dos_numbers.h"
#include "volume_image.h"

namespace {

using fattest::Image;
using fattest::Kind;
using fattest::OpenVolume;

// A FAT16 image with FILE.DAT of four clusters (from cluster 2, as mkfs.fat and mcopy leave it)
// and the directory SUB.
struct DamagedImage {
    Image image{Kind::Fat16, "-s 1"};
    std::vector<uint8_t> bytes;

    DamagedImage() {
        testfiles::ScratchDirectory scratch;
        testfiles::WriteFile(scratch / "file.dat", std::string(4 * 512, 'f'));
        EXPECT_EQ(image.Mtools("mcopy", scratch / "file.dat ::FILE.DAT").status, 0);
        EXPECT_EQ(image.Mtools("mmd", "::SUB").status, 0);
        bytes = image.Load();
    }
    // The volume's layout, read by a volume opened for it.
    fat::Layout Layout() {
        OpenVolume open(bytes);
        EXPECT_TRUE(open.volume.Open(open.store).Ok());
        return open.volume.GetLayout();
    }
    void SetFat16(uint32_t cluster, uint16_t value) {
        fat::Layout layout = Layout();
        for (uint32_t copy = 0; copy < layout.fatCount; ++copy) {
            size_t at = (layout.fatStart + copy * layout.fatSectors) * 512 + cluster * 2;
            bytes[at] = static_cast<uint8_t>(value);
            bytes[at + 1] = static_cast<uint8_t>(value >> 8);
        }
    }
    // The first cluster of the root's entry of that 11-character name.
    size_t RootEntry(const char* name) {
        fat::Layout layout = Layout();
        for (uint32_t i = 0; i < layout.rootEntries; ++i) {
            size_t at = layout.rootStart * 512 + i * 32;
            if (std::string(reinterpret_cast<const char*>(&bytes[at]), 11) == name)
                return at;
        }
        ADD_FAILURE() << name << " not in the root";
        return 0;
    }
};

TEST(HostileVolume, ChainsThatCannotBeRightGiveErrors) {
    struct Case {
        const char* what;
        uint32_t cluster;
        uint16_t value;
        uint16_t expected;
    } cases[] = {
        {"a chain that loops", 5, 2, msdos::kDataError},
        {"a chain through a free cluster", 3, 0, msdos::kDataError},
        {"a cluster beyond the FAT", 3, 0xFFF0, msdos::kSectorNotFound},
        {"a bad cluster in the chain", 4, 0xFFF7, msdos::kDataError},
        {"a chain shorter than the size", 3, 0xFFFF, msdos::kDataError},
    };
    for (const Case& c : cases) {
        DamagedImage damaged;
        damaged.SetFat16(c.cluster, c.value);
        std::vector<uint8_t> before = damaged.bytes;
        OpenVolume open(damaged.bytes);
        ASSERT_TRUE(open.volume.Open(open.store).Ok());
        EXPECT_EQ(open.volume.OpenFile("", "FILE.DAT", 0).Error(), c.expected) << c.what;
        EXPECT_EQ(open.volume.OpenFile("", "FILE.DAT", 2).Error(), c.expected) << c.what;
        EXPECT_EQ(open.store.writes, 0u) << c.what;
        EXPECT_TRUE(damaged.bytes == before) << c.what;
    }
}

TEST(HostileVolume, AnErasedLoopEndsAndFreesOnlyItsOwn) {
    DamagedImage damaged;
    damaged.SetFat16(5, 2);
    OpenVolume open(damaged.bytes);
    ASSERT_TRUE(open.volume.Open(open.store).Ok());
    ASSERT_TRUE(open.volume.DeleteFile("", "FILE.DAT").Ok());
    for (uint32_t cluster = 2; cluster < 6; ++cluster)
        EXPECT_EQ(open.volume.FatEntry(cluster).Value(), 0u) << cluster;
    EXPECT_TRUE(open.volume.FatEntry(6).Ok());
}

TEST(HostileVolume, ADirectoryThatHoldsItselfIsRefused) {
    DamagedImage damaged;
    size_t sub = damaged.RootEntry("SUB        ");
    uint16_t cluster = static_cast<uint16_t>(damaged.bytes[sub + 26] | damaged.bytes[sub + 27] << 8);
    fat::Layout layout = damaged.Layout();
    // A third entry in SUB, after "." and "..": LOOP, which is SUB itself.
    size_t loop = (layout.dataStart + (cluster - 2) * layout.sectorsPerCluster) * 512 + 2 * 32;
    std::copy_n(damaged.bytes.begin() + sub, 32, damaged.bytes.begin() + loop);
    std::copy_n("LOOP       ", 11, damaged.bytes.begin() + loop);
    OpenVolume open(damaged.bytes);
    fat::Volume& volume = open.volume;
    ASSERT_TRUE(volume.Open(open.store).Ok());
    char current[64];
    EXPECT_EQ(volume.ChangeDirectory("", "SUB\\LOOP", current).Error(), msdos::kDataError);
    EXPECT_EQ(volume.OpenFile("", "SUB\\LOOP\\X.DAT", 0).Error(), msdos::kDataError);
    fat::SearchContinuation state;
    fat::FoundEntry found;
    EXPECT_EQ(volume.FindFirst("", "SUB\\LOOP\\*.*", 0, state, found).Error(), msdos::kDataError);
    EXPECT_EQ(volume.MakeDirectory("", "SUB\\LOOP\\NIEUW").Error(), msdos::kDataError);
}

TEST(HostileVolume, ASubdirectoryOutsideTheVolumeIsRefused) {
    DamagedImage damaged;
    size_t sub = damaged.RootEntry("SUB        ");
    damaged.bytes[sub + 26] = 0xF0;
    damaged.bytes[sub + 27] = 0xFF;
    OpenVolume open(damaged.bytes);
    ASSERT_TRUE(open.volume.Open(open.store).Ok());
    char current[64];
    EXPECT_EQ(open.volume.ChangeDirectory("", "SUB", current).Error(), msdos::kSectorNotFound);
    EXPECT_EQ(open.volume.RemoveDirectory("", "SUB").Error(), msdos::kSectorNotFound);
    EXPECT_EQ(open.store.writes, 0u);
}

TEST(HostileVolume, NoVolumeAtAllIsRefusedWithTheReason) {
    std::vector<uint8_t> zeros(64 * 512, 0);
    OpenVolume open(zeros);
    fat::LayoutResult result = open.volume.Open(open.store);
    ASSERT_FALSE(result.Ok());
    EXPECT_STREQ(result.reason, "neither a FAT volume nor a partition table");
    EXPECT_FALSE(open.volume.IsOpen());
    EXPECT_EQ(open.volume.OpenFile("", "X", 0).Error(), msdos::kDriveNotReady);
}

} // namespace
