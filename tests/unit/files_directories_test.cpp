// What the directory operations and the drive queries hand to MS-DOS and make of its answer.
#include <gtest/gtest.h>

#include <string.h>

#include <sstream>
#include <string>

#include "dosdiensten/files_directories.h"
#include "support/test_names.h"

namespace {

TEST(FormDosPath, HandsOnTheFirst127CharactersAndAZeroByte) {
    std::string path(130, 'P');
    DosPath formed = FormDosPath(TextView(reinterpret_cast<const uint8_t*>(path.data()), path.size()));
    EXPECT_EQ(strlen(formed.text), 127u);
    formed = FormDosPath("C:\\Test ");
    EXPECT_STREQ(formed.text, "C:\\Test ") << "no trimming, no change of case";
    formed = FormDosPath(TextView(reinterpret_cast<const uint8_t*>("AB\0CD"), 5));
    EXPECT_EQ(std::string(formed.text, 6), std::string("AB\0CD\0", 6)) << "a zero goes along";
}

struct BytesCase {
    msdos::DriveFigures figures; // sectors per cluster, free clusters, bytes per sector, total clusters
    int32_t capacity;
    int32_t freeSpace;
};

std::string CaseName(const BytesCase& row) {
    std::ostringstream text;
    text << row.figures.sectorsPerCluster << "x" << row.figures.bytesPerSector;
    return text.str();
}
TEST_CASE_NAMES(BytesCase)

class DriveBytesOf : public testing::TestWithParam<BytesCase> {};

TEST_P(DriveBytesOf, MultipliesTheClusterBytesByTheClusters) {
    const BytesCase& row = GetParam();
    EXPECT_EQ(DriveBytes(row.figures, row.figures.totalClusters), row.capacity);
    EXPECT_EQ(DriveBytes(row.figures, row.figures.freeClusters), row.freeSpace);
}

INSTANTIATE_TEST_SUITE_P(
    Figures, DriveBytesOf,
    testing::Values(BytesCase{{4, 10000, 512, 20000}, 40960000, 20480000},
                    BytesCase{{64, 65535, 512, 65535}, 2147450880, 2147450880},
                    // the cluster bytes are a 16-bit number: 128 × 512 leaves 0
                    BytesCase{{128, 10, 512, 10}, 0, 0},
                    // a product beyond 2^31 still leaves its low 16 bits: 0xFFFE × 0xFFFF ends in 0002
                    BytesCase{{0xFFFE, 3, 0xFFFF, 7}, 14, 6},
                    // 65535 × 65535 fills all 32 bits: the unsigned product read as a signed number
                    BytesCase{{1, 65535, 65535, 65535}, -131071, -131071},
                    BytesCase{{0xFFFF, 10, 512, 10}, -1, -1}));

} // namespace
