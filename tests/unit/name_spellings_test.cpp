// The host names that stand for one DOS name: which there are, in which order, and that the first
// of them a directory holds is the one its full naming lets stand for the name.
#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dosdiensten/host/disk/host_names.h"
#include "dosdiensten/host/disk/name_spellings.h"

namespace {

msdos::DosName NameOf(const char* text) {
    msdos::DosName name;
    EXPECT_TRUE(msdos::FormDosName(reinterpret_cast<const uint8_t*>(text), strlen(text), false, name)) << text;
    return name;
}

std::vector<std::string> SpellingsOf(const msdos::DosName& name) {
    host::NameSpellings spellings(name);
    std::vector<std::string> all;
    char spelling[host::NameSpellings::kLongest];
    while (spellings.Next(spelling))
        all.push_back(spelling);
    EXPECT_EQ(all.size(), spellings.Count());
    return all;
}

TEST(NameSpellings, EveryCaseOfEachLetterInByteOrder) {
    struct Case {
        const char* dosName;
        std::vector<std::string> spellings;
    } const cases[] = {
        {"A.B", {"A.B", "A.b", "a.B", "a.b"}},
        {"1-2", {"1-2"}},
        {"X1", {"X1", "x1"}},
        // é (82h) has the capital É (90h): both spell it, the capital first.
        {"CAF\x82",
         {"CAF\xC3\x89", "CAF\xC3\xA9", "CAf\xC3\x89", "CAf\xC3\xA9", "CaF\xC3\x89", "CaF\xC3\xA9",
          "Caf\xC3\x89", "Caf\xC3\xA9", "cAF\xC3\x89", "cAF\xC3\xA9", "cAf\xC3\x89", "cAf\xC3\xA9",
          "caF\xC3\x89", "caF\xC3\xA9", "caf\xC3\x89", "caf\xC3\xA9"}},
        // â (83h) has no capital in code page 437: it stands for itself alone.
        {"\x83", {"\xC3\xA2"}},
        {"~1", {"~1"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> all = SpellingsOf(NameOf(c.dosName));
        EXPECT_EQ(all, c.spellings) << c.dosName;
        EXPECT_TRUE(std::is_sorted(all.begin(), all.end())) << c.dosName;
    }
    EXPECT_EQ(host::NameSpellings(NameOf("ABCDEFGH.IJK")).Count(), 2048u);
}

TEST(NameSpellings, NoneForNamesNoHostNameHas) {
    msdos::DosName wildcard, gap;
    ASSERT_TRUE(msdos::FormDosName(reinterpret_cast<const uint8_t*>("*.TXT"), 5, true, wildcard));
    memcpy(gap.fields, "AB CD   TXT", 11); // a blank inside the base
    for (const msdos::DosName& name : {NameOf("."), NameOf(".."), wildcard, gap})
        EXPECT_EQ(SpellingsOf(name), std::vector<std::string>{});
    msdos::DosName small;
    memcpy(small.fields, "\x81          ", 11); // ü, which the capitals never hold (Ü is 9Ah)
    EXPECT_EQ(SpellingsOf(small), std::vector<std::string>{});
}

// The first spelling that a directory holds is the host name its full naming lets stand for the
// name; with none there, no entry has that name unless it holds "~".
TEST(NameSpellings, TheFirstOneThereIsTheOneTheWholeNamingChooses) {
    const std::vector<std::vector<std::string>> directories = {
        {"readme.txt", "README.TXT", "Readme.txt"},
        {"readme.txt", "Readme.txt", "rEADME.TXT"},
        {"caf\xC3\xA9.txt", "CAF\xC3\x89.TXT", "caf\xC3\x89.txt"},
        {"\xC3\xBC"
         "ber",
         "\xC3\x9C"
         "BER",
         "lange naam.tekst", "LANGEN~1.TEK", "langen~2.tek"},
        {"bad\xFF.txt", "euro\xE2\x82\xAC.txt", "Lange naam.tekst", "x"},
    };
    for (const auto& hostNames : directories) {
        host::NameListing listing;
        for (const std::string& hostName : hostNames)
            listing.Add(hostName.data(), hostName.size());
        host::AssignDosNames(listing);
        std::vector<msdos::DosName> names;
        for (size_t index = 0; index < listing.Count(); ++index)
            names.push_back(listing.Name(index));
        names.push_back(NameOf("MISSING.TXT"));
        names.push_back(NameOf("LANGEN~3.TEK"));
        for (const msdos::DosName& name : names) {
            std::string first;
            for (const std::string& spelling : SpellingsOf(name))
                if (std::find(hostNames.begin(), hostNames.end(), spelling) != hostNames.end()) {
                    first = spelling;
                    break;
                }
            size_t index = listing.Find(name);
            char text[13];
            msdos::DosNameText(name, text);
            if (!first.empty())
                EXPECT_EQ(first, listing.HostName(index)) << text;
            else if (memchr(name.fields, '~', sizeof name.fields) == nullptr)
                EXPECT_EQ(index, listing.Count()) << text;
        }
    }
}

} // namespace
