// The attribute mask of a search, as a table.
#include <gtest/gtest.h>

#include "dosdiensten/disk_rules/search_rule.h"
#include "dosdiensten/search.h"

namespace {

TEST(SearchRule, TheMaskSelectsAsTheTableSays) {
    struct Case {
        uint8_t attributes;
        uint16_t mask;
        bool passes;
    } cases[] = {
        {0, 0, true},
        {ReadOnly, 0, true},
        {Archive, 0, true},
        {ReadOnly | Archive, ReadOnly, true},
        {Hidden, 0, false},
        {Hidden, Hidden, true},
        {Hidden | Archive, Hidden, true},
        {SystemFile, 0, false},
        {SystemFile, Hidden, false},
        {SystemFile, SystemFile, true},
        {Hidden | SystemFile, Hidden, false}, // every one of the entry's bits must be asked for
        {Hidden | SystemFile, Hidden | SystemFile, true},
        {Directory, 0, false},
        {Directory, Hidden, false},
        {Directory, Directory, true},
        {Directory | Hidden, Directory, false},
        {Directory | Hidden, Directory | Hidden, true},
        {0, ReadOnly, true},
        {0, Hidden | SystemFile | Directory, true},
        {VolumeLabel, 0, false},
        {VolumeLabel, VolumeLabel, true},
        {0, VolumeLabel, false}, // a mask of the volume label alone finds only that
        {0, VolumeLabel | Directory, true},
        {Directory, VolumeLabel | Directory, true},
        {0, 0xFF00, true}, // bits above the attribute byte change nothing
    };
    for (const Case& c : cases)
        EXPECT_EQ(msdos::PassesMask(c.attributes, c.mask), c.passes)
            << "attributes " << int(c.attributes) << " mask " << c.mask;
}

} // namespace
