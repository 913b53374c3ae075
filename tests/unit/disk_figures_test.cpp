/*
 * Checks how a drive's size in bytes becomes DOS drive figures and how those turn back into bytes.
 * A row gives the sizes, the figures expected and the byte counts that DriveBytes must then reach.
 */
#include <gtest/gtest.h>

#include "dosdiensten/disk_rules/disk_figures.h"
#include "dosdiensten/files_directories.h"
#include "support/test_names.h"

#include <sstream>

namespace {

struct FiguresCase {
    const char* what;
    uint64_t totalBytes;
    uint64_t freeBytes;
    msdos::DriveFigures figures; // sectors per cluster, free clusters, bytes per sector, total clusters
    int32_t capacity;
    int32_t freeSpace;
};

// FiguresCase has no member called name, so the general CaseName does not apply and this one is
// found beside the type.
std::string CaseName(const FiguresCase& row) {
    std::ostringstream text;
    text << row.what;
    return text.str();
}
TEST_CASE_NAMES(FiguresCase)

class DriveFiguresFor : public testing::TestWithParam<FiguresCase> {};

TEST_P(DriveFiguresFor, GiveTheFewestSectorsPerClusterThatKeepTheClustersIn16Bits) {
    const FiguresCase& row = GetParam();
    msdos::DriveFigures figures = msdos::DriveFiguresFor(row.totalBytes, row.freeBytes);
    EXPECT_EQ(figures.sectorsPerCluster, row.figures.sectorsPerCluster);
    EXPECT_EQ(figures.freeClusters, row.figures.freeClusters);
    EXPECT_EQ(figures.bytesPerSector, row.figures.bytesPerSector);
    EXPECT_EQ(figures.totalClusters, row.figures.totalClusters);
    // Works from the figures just computed, so capacity is what the clusters can express, not the
    // size that went in: 1000 bytes come back as 512.
    EXPECT_EQ(DriveBytes(figures, figures.totalClusters), row.capacity);
    EXPECT_EQ(DriveBytes(figures, figures.freeClusters), row.freeSpace);
}

constexpr uint64_t TiB = uint64_t{1} << 40;

// Clusters must number at most 65535, so 65536 sectors need two sectors a cluster and give 32768.
// Sectors per cluster stop at 64: 64 * 512 * 65535 = 2147450880 is the largest size reported, just
// within a signed 32-bit number, and both figures of the huge drive are held to it.
INSTANTIATE_TEST_SUITE_P(
    Sizes, DriveFiguresFor,
    testing::Values(
        FiguresCase{"empty", 0, 0, {1, 0, 512, 0}, 0, 0},
        FiguresCase{"a_part_of_a_cluster_drops", 1000, 511, {1, 0, 512, 1}, 512, 0},
        FiguresCase{"small", 1 << 20, 1 << 19, {1, 1024, 512, 2048}, 1 << 20, 1 << 19},
        FiguresCase{"exactly_65535_sectors", 65535 * 512, 0, {1, 0, 512, 65535}, 33553920, 0},
        FiguresCase{"one_sector_more", 65536 * 512, 0, {2, 0, 512, 32768}, 33554432, 0},
        FiguresCase{
            "four_sectors_a_cluster", 4 * 512 * 65535, 20480000, {4, 10000, 512, 65535}, 134215680, 20480000},
        FiguresCase{"largest", 64 * 512 * uint64_t{65535}, 0, {64, 0, 512, 65535}, 2147450880, 0},
        FiguresCase{"huge_capped", TiB, TiB / 2, {64, 65535, 512, 65535}, 2147450880, 2147450880}));

} // namespace
