// The boot sector's figures checked: good volumes of each FAT type, each field that cannot be
// right refused with its reason, the partition of a partition table chosen.
#include "dosdiensten/fat/boot_sector.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using fat::BootSector;
using fat::FatType;
using fat::Layout;

// A FAT16 volume of 32768 sectors: 4 sectors a cluster, 2 FATs of 32 sectors, 512 root entries.
BootSector Fat16Boot() {
    // Starts from zeros, so the 32-bit sector counts are 0 and a test that clears a 16-bit one
    // leaves no size at all.
    BootSector boot{};
    boot.jump[0] = 0xEB;
    boot.bytesPerSector = 512;
    boot.sectorsPerCluster = 4;
    boot.reservedSectors = 1;
    boot.fatCount = 2;
    boot.rootEntries = 512;
    boot.totalSectors16 = 32768;
    boot.media = 0xF8;
    boot.fatSectors16 = 32;
    boot.signature = 0xAA55;
    return boot;
}

// A FAT32 volume of 70000 sectors: 1 sector a cluster, 2 FATs of 540 sectors, 32 reserved; its root
// directory's cluster is not set.
BootSector Fat32Boot() {
    // Both 16-bit counts are cleared so that the 32-bit ones hold. 70000 - 32 - 2 * 540 leaves
    // 68888 clusters, above the 65524 that FAT16 can have.
    BootSector big = Fat16Boot();
    big.sectorsPerCluster = 1;
    big.rootEntries = 0;
    big.fatSectors16 = 0;
    big.totalSectors16 = 0;
    big.totalSectors32 = 70000;
    big.reservedSectors = 32;
    big.fatSectors32 = 540;
    return big;
}

TEST(BootSector, GoodVolumesOfEachType) {
    Layout layout;
    BootSector boot = Fat16Boot();
    // The volume starts at sector 63 of its disk and the layout counts from the disk's start: one
    // reserved sector puts the FATs at 64, two FATs of 32 put the root at 128, and 512 entries of
    // 32 bytes take 32 sectors, so data starts at 160. The 8167 whole clusters make it FAT16.
    ASSERT_TRUE(fat::ParseBootSector(boot, 63, 40000, layout).Ok());
    EXPECT_EQ(layout.type, FatType::Fat16);
    EXPECT_EQ(layout.fatStart, 64u);
    EXPECT_EQ(layout.rootStart, 64u + 64u);
    EXPECT_EQ(layout.dataStart, 64u + 64u + 32u);
    EXPECT_EQ(layout.clusterCount, (32768u - 1 - 64 - 32) / 4);

    boot.totalSectors16 = 2880; // a floppy's size, 1 sector a cluster
    boot.sectorsPerCluster = 1;
    boot.fatSectors16 = 9;
    boot.rootEntries = 224;
    // 2880 - 1 - 18 - 14 leaves 2847 clusters, below the 4085 where FAT16 begins.
    ASSERT_TRUE(fat::ParseBootSector(boot, 0, 2880, layout).Ok());
    EXPECT_EQ(layout.type, FatType::Fat12);

    BootSector big = Fat32Boot();
    big.rootCluster = 2;
    big.fsInfoSector = 1;
    ASSERT_TRUE(fat::ParseBootSector(big, 0, 70000, layout).Ok());
    EXPECT_EQ(layout.type, FatType::Fat32);
    EXPECT_EQ(layout.rootCluster, 2u);
    EXPECT_EQ(layout.fsInfo, 1u);
}

// Each row spoils one field of a good volume and names the exact reason expected. Some depend on
// sums: 50000 sectors exceed the 40000 available, 40000 reserved sectors exceed the volume's own
// 32768, and so do two FATs of 65535. A FAT of 2 sectors has 512 entries of 16 bits for over 8000
// clusters.
TEST(BootSector, FieldsThatCannotBeRightAreRefused) {
    struct Case {
        const char* reason;
        std::function<void(BootSector&)> spoil;
    } cases[] = {
        {"no boot sector of a FAT volume", [](BootSector& b) { b.jump[0] = 0; }},
        {"a sector size other than 512 bytes", [](BootSector& b) { b.bytesPerSector = 0; }},
        {"a sector size other than 512 bytes", [](BootSector& b) { b.bytesPerSector = 4096; }},
        {"sectors per cluster not a power of two", [](BootSector& b) { b.sectorsPerCluster = 0; }},
        {"sectors per cluster not a power of two", [](BootSector& b) { b.sectorsPerCluster = 3; }},
        {"no reserved sectors", [](BootSector& b) { b.reservedSectors = 0; }},
        {"a number of FAT copies other than 1 to 4", [](BootSector& b) { b.fatCount = 0; }},
        {"a number of FAT copies other than 1 to 4", [](BootSector& b) { b.fatCount = 200; }},
        {"a volume of no sectors", [](BootSector& b) { b.totalSectors16 = 0; }},
        {"a volume larger than its file, device or partition", [](BootSector& b) { b.totalSectors16 = 50000; }},
        {"a FAT of no sectors", [](BootSector& b) { b.fatSectors16 = 0; }},
        {"a FAT too small for the volume's clusters", [](BootSector& b) { b.fatSectors16 = 2; }},
        {"no room for data after the FAT and the root directory", [](BootSector& b) { b.reservedSectors = 40000; }},
        {"no room for data after the FAT and the root directory", [](BootSector& b) { b.fatSectors16 = 0xFFFF; }},
        {"a FAT12 or FAT16 volume without a root directory", [](BootSector& b) { b.rootEntries = 0; }},
    };
    for (const Case& c : cases) {
        // A fresh volume for each row, so that an earlier fault cannot give the reason for a later
        // one.
        BootSector boot = Fat16Boot();
        c.spoil(boot);
        Layout layout;
        fat::LayoutResult result = fat::ParseBootSector(boot, 0, 40000, layout);
        // Stops here on success, as there would be no reason to compare.
        ASSERT_FALSE(result.Ok()) << c.reason;
        EXPECT_STREQ(result.reason, c.reason);
    }
}

TEST(BootSector, Fat32RootOutsideTheVolumeIsRefused) {
    BootSector big = Fat32Boot();
    Layout layout;
    // Clusters are numbered from 2, so 0 and 1 name none, and the last of the 68888 is 68889, far
    // below 0x0FFFFFFF.
    for (uint32_t root : {0u, 1u, 0x0FFFFFFFu}) {
        big.rootCluster = root;
        EXPECT_STREQ(fat::ParseBootSector(big, 0, 70000, layout).reason, "a root directory cluster outside the volume")
            << root;
    }
}

// Number 0 asks for the first FAT partition, 1 to 4 for that entry. The last two figures of an
// entry are its first sector and its length, checked against a disk of 20000 sectors.
TEST(PartitionTable, TheFirstFatPartitionOrTheOneNamed) {
    fat::MasterBootRecord mbr{};
    mbr.signature = 0xAA55;
    mbr.partitions[0] = {0, {}, 0x83, {}, 2048, 1000}; // no FAT
    mbr.partitions[1] = {0, {}, 0x0C, {}, 4096, 2000};
    mbr.partitions[2] = {0, {}, 0x06, {}, 8192, 100000};
    fat::PartitionChoice choice;
    // Entry 1 is passed over for its type; entry 2 ends at 4096 + 2000 = 6096, within the disk.
    ASSERT_TRUE(fat::ChoosePartition(mbr, 0, 20000, choice).Ok());
    EXPECT_EQ(choice.firstSector, 4096u);
    EXPECT_STREQ(fat::ChoosePartition(mbr, 1, 20000, choice).reason, "the partition is of no FAT type");
    // 8192 + 100000 is far beyond 20000. The search above succeeded all the same, as it had found
    // entry 2 first.
    EXPECT_STREQ(fat::ChoosePartition(mbr, 3, 20000, choice).reason, "a partition that ends beyond the disk");
    // Entry 4 is still all zeros, which marks an unused place.
    EXPECT_STREQ(fat::ChoosePartition(mbr, 4, 20000, choice).reason, "no such partition");
    EXPECT_STREQ(fat::ChoosePartition(mbr, 5, 20000, choice).reason, "a partition number other than 1 to 4");
    // Cleared last, because the calls above need a valid table.
    mbr.signature = 0;
    EXPECT_STREQ(fat::ChoosePartition(mbr, 0, 20000, choice).reason, "neither a FAT volume nor a partition table");
}

} // namespace
