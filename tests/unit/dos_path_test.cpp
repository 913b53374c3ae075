/*
 * Checks that FormDosPath copies a path unchanged, cuts it at 127 characters and closes it with a
 * zero byte.
 */
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "dosdiensten/dos_path.h"

namespace {

TEST(FormDosPath, HandsOnTheFirst127CharactersAndAZeroByte) {
    std::string path(130, 'P');
    DosPath formed = FormDosPath(TextView(reinterpret_cast<const uint8_t*>(path.data()), path.size()));
    EXPECT_EQ(strlen(formed.text), 127u);
    formed = FormDosPath("C:\\Test ");
    EXPECT_STREQ(formed.text, "C:\\Test ") << "no trimming, no change of case";
    // The length is given by hand, since strlen would stop at the zero inside.
    formed = FormDosPath(TextView(reinterpret_cast<const uint8_t*>("AB\0CD"), 5));
    EXPECT_EQ(std::string(formed.text, 6), std::string("AB\0CD\0", 6)) << "a zero goes along";
}

} // namespace
