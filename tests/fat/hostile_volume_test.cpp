// Volumes made wrong on purpose: each structure that cannot be right gives a DOS error, and
// nothing hangs or writes through it.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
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
    // One sector per cluster, so the 4 * 512 bytes written below take clusters 2 to 5, the numbers
    // that the tests damage.
    Image image{Kind::Fat16, "-s 1"};
    std::vector<uint8_t> bytes;

    DamagedImage() {
        testfiles::ScratchDirectory scratch;
        testfiles::WriteFile(scratch / "file.dat", std::string(4 * 512, 'f'));
        EXPECT_EQ(image.Mtools("mcopy", scratch / "file.dat ::FILE.DAT").status, 0);
        EXPECT_EQ(image.Mtools("mmd", "::SUB").status, 0);
        // Loaded after the tools have run. The tests damage this copy in memory, and the image
        // file stays as it was.
        bytes = image.Load();
    }
    // The volume's layout, read by a volume opened for it.
    fat::Layout Layout() {
        // Opens a fresh volume at each call, so the bytes must still have a boot sector that can
        // be opened. Damage to FAT entries or directory entries does not get in the way of that in
        // these tests.
        OpenVolume open(bytes);
        EXPECT_TRUE(open.volume.Open(open.store).Ok());
        return open.volume.GetLayout();
    }
    void SetFat16(uint32_t cluster, uint16_t value) {
        fat::Layout layout = Layout();
        // Every copy gets the same value, so that the test meets a wrong chain and not a
        // difference between copies. The low byte goes first: 0xFFF0 is stored as F0 FF.
        for (uint32_t copy = 0; copy < layout.fatCount; ++copy) {
            size_t at = (layout.fatStart + copy * layout.fatSectors) * 512 + cluster * 2;
            bytes[at] = static_cast<uint8_t>(value);
            bytes[at + 1] = static_cast<uint8_t>(value >> 8);
        }
    }
    // The first cluster of the root's entry of that 11-character name.
    size_t RootEntry(const char* name) {
        // The result is the byte offset of the 32-byte entry within bytes, and callers find the
        // first cluster at 26 and 27 from there. The name must be padded with blanks to 11
        // characters, without a dot.
        fat::Layout layout = Layout();
        for (uint32_t i = 0; i < layout.rootEntries; ++i) {
            size_t at = layout.rootStart * 512 + i * 32;
            if (std::string(reinterpret_cast<const char*>(&bytes[at]), 11) == name)
                return at;
        }
        // The 0 returned after this is only there to give a value; the test has already failed by
        // then.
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
    // The sound chain is 2, 3, 4, 5, end. Setting 5 to 2 closes it into a loop, and setting 3 to
    // 0xFFFF ends it after two clusters, 1024 bytes, while the entry still says 2048. Each case
    // builds its own image, so damage does not add up.
    for (const Case& c : cases) {
        DamagedImage damaged;
        damaged.SetFat16(c.cluster, c.value);
        std::vector<uint8_t> before = damaged.bytes;
        OpenVolume open(damaged.bytes);
        ASSERT_TRUE(open.volume.Open(open.store).Ok());
        // Opening alone must find the fault, for reading (0) as well as for reading and writing
        // (2), before a program holds a handle on the file.
        EXPECT_EQ(open.volume.OpenFile("", "FILE.DAT", 0).Error(), c.expected) << c.what;
        EXPECT_EQ(open.volume.OpenFile("", "FILE.DAT", 2).Error(), c.expected) << c.what;
        // The write count and the comparison check different things: the first also notices a
        // write that puts back the same bytes.
        EXPECT_EQ(open.store.writes, 0u) << c.what;
        EXPECT_TRUE(damaged.bytes == before) << c.what;
    }
}

TEST(HostileVolume, AnErasedLoopEndsAndFreesOnlyItsOwn) {
    DamagedImage damaged;
    // The last cluster now links back to the first, so a walk that frees clusters comes back to 2,
    // which it has already freed. The erase has to succeed and leave all four entries zero.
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
    // Copying the whole entry keeps the directory attribute and the first cluster, so only the
    // name has to change for LOOP to lead back to SUB.
    std::copy_n(damaged.bytes.begin() + sub, 32, damaged.bytes.begin() + loop);
    std::copy_n("LOOP       ", 11, damaged.bytes.begin() + loop);
    OpenVolume open(damaged.bytes);
    fat::Volume& volume = open.volume;
    ASSERT_TRUE(volume.Open(open.store).Ok());
    char current[64];
    // Entering, opening, searching and making a directory all go through the same path, and each
    // must refuse it by itself.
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
    // Makes the first cluster 0xFFF0, low byte first, which lies beyond the clusters of this
    // volume. Only the directory entry is damaged; the FAT stays as it was.
    damaged.bytes[sub + 26] = 0xF0;
    damaged.bytes[sub + 27] = 0xFF;
    OpenVolume open(damaged.bytes);
    ASSERT_TRUE(open.volume.Open(open.store).Ok());
    char current[64];
    EXPECT_EQ(open.volume.ChangeDirectory("", "SUB", current).Error(), msdos::kSectorNotFound);
    // The removal must fail before it frees a cluster or erases the entry, which the write count
    // of zero confirms.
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
    // A volume that failed to open still answers calls, with an error of its own.
    EXPECT_EQ(open.volume.OpenFile("", "X", 0).Error(), msdos::kDriveNotReady);
}

// A seed of the volume fuzzer's hand-made set (tests/fuzz/make_volume_seeds), made as large as its
// boot sector says with zeros, as the fuzzer's store makes it.
std::vector<uint8_t> Seed(const std::string& name) {
    std::ifstream file(std::string(VOLUME_SEEDS) + "/" + name, std::ios::binary);
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    // A seed that cannot be read comes out empty, and is reported here by its name.
    EXPECT_FALSE(bytes.empty()) << name;
    // The fields read below reach to byte 35. The mbr_ seeds start with a partition table, so
    // those bytes hold no volume size there.
    if (bytes.size() >= 36 && name.rfind("mbr_", 0) != 0) {
        // The 16-bit sector count at 19 comes first, and zero there means that the 32-bit count at
        // 32 holds. Bytes 00 10 give 4096 sectors, so 2 MiB.
        uint32_t total = bytes[19] | bytes[20] << 8;
        if (total == 0)
            total = bytes[32] | bytes[33] << 8 | bytes[34] << 16 | static_cast<uint32_t>(bytes[35]) << 24;
        // Fills up to 64 MiB, 131072 sectors, and never shortens a seed. A seed that claims more
        // keeps its own length, so it can still be refused as larger than its file. The limit also
        // keeps total * 512 within 32 bits.
        if (total <= (64u << 20) / 512 && total * 512u > bytes.size())
            bytes.resize(total * 512u);
    }
    return bytes;
}

TEST(HostileVolume, TheHandMadeSeedsGiveDosErrors) {
    struct Case {
        const char* seed;
        uint16_t (*call)(fat::Volume&);
        uint16_t expected;
    };
    // The lambdas capture nothing, which lets them convert to the plain function pointer in Case.
    auto open = [](fat::Volume& volume) { return volume.OpenFile("", "LEESMIJ.TXT", 0).Error(); };
    // Searching inside MAP makes the volume read that directory's own chain, where these seeds
    // have their damage.
    auto search = [](fat::Volume& volume) {
        fat::SearchContinuation state;
        fat::FoundEntry found;
        return volume.FindFirst("", "MAP\\NIET.DAT", 0, state, found).Error();
    };
    const Case cases[] = {
        {"loop_on_itself", open, msdos::kDataError},
        {"loop_of_two", open, msdos::kDataError},
        {"link_beyond_the_fat", open, msdos::kSectorNotFound},
        {"link_to_cluster_1", open, msdos::kDataError},
        {"link_to_a_reserved_value", open, msdos::kSectorNotFound},
        {"bad_cluster_in_chain", open, msdos::kDataError},
        {"link_to_free_cluster", open, msdos::kDataError},
        {"first_cluster_beyond_the_volume", open, msdos::kSectorNotFound},
        {"size_beyond_the_chain", open, msdos::kDataError},
        {"size_without_a_chain", open, msdos::kDataError},
        {"directory_chain_loops", search, msdos::kDataError},
        {"directory_on_a_free_cluster", search, msdos::kDataError},
        {"directory_holds_itself",
         [](fat::Volume& volume) {
             char current[msdos::kCurrentDirectorySize];
             return volume.ChangeDirectory("", "MAP\\RONDJE", current).Error();
         },
         msdos::kDataError},
        {"directories_hold_each_other",
         [](fat::Volume& volume) {
             char current[msdos::kCurrentDirectorySize];
             return volume.ChangeDirectory("", "MAP\\OM\\TERUG", current).Error();
         },
         msdos::kDataError},
        {"directory_of_cluster_0",
         [](fat::Volume& volume) { return volume.MakeDirectory("", "MAP\\WORTEL\\NIEUW").Error(); },
         msdos::kDataError},
        {"root_full", [](fat::Volume& volume) { return volume.CreateFile("", "NIEUW.DAT", 0).Error(); },
         msdos::kAccessDenied},
        {"volume_full", [](fat::Volume& volume) { return volume.MakeDirectory("", "NIEUW").Error(); },
         msdos::kAccessDenied},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = Seed(c.seed);
        std::vector<uint8_t> before = bytes;
        OpenVolume opened(bytes);
        // The damage lies behind a sound boot sector, so opening must succeed and the error must
        // come from the call itself.
        ASSERT_TRUE(opened.volume.Open(opened.store).Ok()) << c.seed;
        EXPECT_EQ(c.call(opened.volume), c.expected) << c.seed;
        // Closing comes before the comparison, so that anything written as late as that would show
        // in the bytes too.
        EXPECT_EQ(opened.volume.CloseAll(), 0) << c.seed;
        EXPECT_TRUE(bytes == before) << c.seed << ": written through";
    }
}

TEST(HostileVolume, AFat32RootOnAFreeClusterIsNeverGivenToAFile) {
    // The root's cluster is 2 here, and its FAT entry is 0, so to a search for free clusters it
    // looks like any other free one.
    std::vector<uint8_t> bytes = Seed("fat32_root_on_a_free_cluster");
    OpenVolume opened(bytes);
    fat::Volume& volume = opened.volume;
    ASSERT_TRUE(volume.Open(opened.store).Ok());
    msdos::Result<uint8_t> handle = volume.CreateFile("", "NIEUW.DAT", 0);
    ASSERT_TRUE(handle.Ok()) << handle.Error();
    std::string block(2000, 'n');
    // Needs several sectors, so clusters have to be allocated while the root's own looks free.
    ASSERT_EQ(volume.WriteHandle(handle.Value(), block.data(), 2000).Value(), 2000);
    ASSERT_TRUE(volume.CloseHandle(handle.Value()).Ok());
    EXPECT_EQ(volume.FatEntry(2).Value(), 0u); // the root's, left as it was
    fat::SearchContinuation state;
    fat::FoundEntry found;
    // Had the file been given cluster 2, its data would lie over the directory. Finding the entry
    // with its name and size shows that the root is intact.
    ASSERT_TRUE(volume.FindFirst("", "*.*", 0, state, found).Ok());
    EXPECT_STREQ(found.name, "NIEUW.DAT");
    EXPECT_EQ(found.size, 2000);
}

TEST(HostileVolume, TheHandMadeBootSectorsAreRefusedWithTheReason) {
    const struct {
        const char* seed;
        const char* reason;
    } cases[] = {
        {"bpb_spc_zero", "sectors per cluster not a power of two"},
        {"bpb_spc_three", "sectors per cluster not a power of two"},
        {"bpb_spc_128", "no clusters"},
        {"bpb_sector_of_1024", "a sector size other than 512 bytes"},
        {"bpb_no_fats", "a number of FAT copies other than 1 to 4"},
        {"bpb_five_fats", "a number of FAT copies other than 1 to 4"},
        {"bpb_no_reserved", "no reserved sectors"},
        {"bpb_no_jump", "a partition table without a FAT partition"}, // its signature is a table's too
        {"bpb_no_root", "a FAT12 or FAT16 volume without a root directory"},
        {"bpb_no_sectors", "a volume of no sectors"},
        {"bpb_fat_of_no_sectors", "no room for data after the FAT and the root directory"}, // FAT32's field
        {"bpb_larger_than_the_file", "a volume larger than its file, device or partition"},
        {"fat_shorter_than_the_clusters", "a FAT too small for the volume's clusters"},
        {"mbr_partition_beyond_the_disk", "a partition that ends beyond the disk"},
        {"mbr_partition_at_sector_0", "a partition that starts outside the disk"},
        {"mbr_partition_of_no_fat_type", "a partition table without a FAT partition"},
        {"fat32_root_beyond_the_volume", "a root directory cluster outside the volume"},
        {"fat32_copies_not_mirrored", "a FAT32 volume whose FAT copies are not kept alike"},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> bytes = Seed(c.seed);
        OpenVolume opened(bytes);
        fat::LayoutResult result = opened.volume.Open(opened.store);
        // Stops at the first seed that opens, because a result without an error has no reason to
        // compare.
        ASSERT_FALSE(result.Ok()) << c.seed;
        // Compares the text and not the pointers, so a change of wording in the volume's code must
        // be made in this table too.
        EXPECT_STREQ(result.reason, c.reason) << c.seed;
        EXPECT_EQ(opened.store.writes, 0u) << c.seed;
    }
}

} // namespace
