// The DOS names of a whole directory: which names keep their own, which tail numbers aliases get.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "dosdiensten/host/disk/host_names.h"

namespace {

std::map<std::string, std::string> Named(std::vector<std::string> hostNames) {
    host::NameListing listing;
    for (auto& name : hostNames)
        listing.Add(name.data(), name.size());
    host::AssignDosNames(listing);
    std::map<std::string, std::string> shown;
    for (size_t index = 0; index < listing.Count(); ++index) {
        char text[13];
        msdos::DosNameText(listing.Name(index), text);
        shown[listing.HostName(index)] = text;
    }
    return shown;
}

TEST(HostNames, AliasesTakeTailNumbersInTheSortedOrderOfHostNames) {
    std::vector<std::string> names = {"Lange naam.tekst", "Lange naam 2.tekst", "Langer.tekst", "LANGE.TXT"};
    std::map<std::string, std::string> expected = {
        {"Lange naam 2.tekst", "LANGEN~1.TEK"}, // sorts before "Lange naam.tekst"
        {"Lange naam.tekst", "LANGEN~2.TEK"},
        {"Langer.tekst", "LANGER~1.TEK"},
        {"LANGE.TXT", "LANGE.TXT"},
    };
    EXPECT_EQ(Named(names), expected);
    std::reverse(names.begin(), names.end()); // the directory's own order does not matter
    EXPECT_EQ(Named(names), expected);
}

TEST(HostNames, ASecondNameWithTheSameCapitalsGetsAnAlias) {
    auto shown = Named({"readme.txt", "README.TXT", "Readme.txt"});
    EXPECT_EQ(shown["README.TXT"], "README.TXT");
    EXPECT_EQ(shown["Readme.txt"], "README~1.TXT");
    EXPECT_EQ(shown["readme.txt"], "README~2.TXT");
}

TEST(HostNames, AnAliasSkipsANameTakenByAHostEntry) {
    auto shown = Named({"lange naam.tekst", "LANGEN~1.TEK", "LANGEN~2.TEK"});
    EXPECT_EQ(shown["LANGEN~1.TEK"], "LANGEN~1.TEK");
    EXPECT_EQ(shown["lange naam.tekst"], "LANGEN~3.TEK");
}

TEST(HostNames, BeyondNineTheBaseShrinks) {
    std::vector<std::string> names;
    for (int i = 0; i < 12; ++i)
        names.push_back("Lange naam " + std::string(1, static_cast<char>('a' + i)) + ".tekst");
    auto shown = Named(names);
    EXPECT_EQ(shown["Lange naam a.tekst"], "LANGEN~1.TEK");
    EXPECT_EQ(shown["Lange naam i.tekst"], "LANGEN~9.TEK");
    EXPECT_EQ(shown["Lange naam j.tekst"], "LANGE~10.TEK");
    EXPECT_EQ(shown["Lange naam l.tekst"], "LANGE~12.TEK");
}

TEST(HostNames, CodePage437AndNamesWithoutIt) {
    auto shown = Named({"caf\xC3\xA9.txt", "\xE2\x82\xAC.txt", "bad\xFF.txt",
                        "\xC3\xBC"
                        "ber"});
    EXPECT_EQ(shown["caf\xC3\xA9.txt"], "CAF\x90.TXT"); // é in capitals, as code page 437 keeps it
    EXPECT_EQ(shown["\xE2\x82\xAC.txt"], "_~1.TXT");    // no euro sign in the code page
    EXPECT_EQ(shown["bad\xFF.txt"], "BAD_~1.TXT");      // no UTF-8 at all
    EXPECT_EQ(shown["\xC3\xBC"
                    "ber"],
              "\x9A"
              "BER");
    std::string cp437;
    EXPECT_TRUE(host::HostNameToCp437("caf\xC3\xA9", cp437));
    EXPECT_EQ(cp437, "caf\x82");
    EXPECT_EQ(host::Cp437ToHostName(reinterpret_cast<const uint8_t*>("CAF\x90"), 4), "CAF\xC3\x89");
}

// A name of 255 UTF-16 units, as NTFS or SMB keep them, is longer than 255 bytes in UTF-8.
TEST(HostNames, ANameBeyond255BytesGetsAnAliasWithItsExtension) {
    std::string euros;
    for (int i = 0; i < 200; ++i)
        euros += "\xE2\x82\xAC";
    const std::string longName = "bestand" + std::string(600, 'a') + ".tekst";
    auto shown = Named({euros + ".txt", longName});
    EXPECT_EQ(shown[euros + ".txt"], "______~1.TXT");
    EXPECT_EQ(shown[longName], "BESTAN~1.TEK");
}

TEST(HostNames, ManyNamesOfOneStemStayDistinct) {
    std::vector<std::string> names;
    for (int i = 0; i < 20000; ++i)
        names.push_back("Lang bestand " + std::to_string(i) + ".tekst");
    auto shown = Named(names);
    std::set<std::string> distinct;
    for (auto& [hostName, dosName] : shown)
        distinct.insert(dosName);
    EXPECT_EQ(distinct.size(), names.size());
    EXPECT_EQ(shown["Lang bestand 0.tekst"], "LANGBE~1.TEK");
}

// The rule as written: every host name in byte order; first those that stand for themselves, the
// first of equal capitals taking them; then each other name the first alias of its stem not taken.
std::map<std::string, std::string> NamedByTheRule(std::vector<std::string> hostNames) {
    std::sort(hostNames.begin(), hostNames.end());
    std::set<std::string> taken;
    std::map<std::string, std::string> shown;
    for (const std::string& hostName : hostNames) {
        msdos::DosName own;
        char text[13];
        if (host::StandsForItself(hostName.data(), hostName.size(), own) &&
            taken.insert((msdos::DosNameText(own, text), text)).second)
            shown[hostName] = text;
    }
    for (const std::string& hostName : hostNames) {
        if (shown.count(hostName))
            continue;
        std::string cp437;
        host::HostNameToCp437(hostName, cp437);
        msdos::AliasStem stem =
            msdos::FormAliasStem(reinterpret_cast<const uint8_t*>(cp437.data()), cp437.size());
        for (uint32_t number = 1;; ++number) {
            char text[13];
            msdos::DosNameText(msdos::FormAlias(stem, number), text);
            if (taken.insert(text).second) {
                shown[hostName] = text;
                break;
            }
        }
    }
    return shown;
}

// Names drawn from a few parts, so that capitals, stems and tail numbers collide often: beyond nine
// LANGEN~ and LANGE~ share their aliases, and host names take aliases' names.
TEST(HostNames, ManyCollidingNamesAsTheRuleNamesThem) {
    const char* const parts[] = {"lange", "LANGE", "n",  "N",   "aam", ".",
                                 ".tek",  ".TEK",  "~1", "~12", "x",   " "};
    uint32_t seed = 12345;
    for (int round = 0; round < 50; ++round) {
        std::set<std::string> names;
        while (names.size() < 200) {
            std::string name;
            int pieces = 1 + static_cast<int>((seed = seed * 1103515245 + 12345) >> 16) % 5;
            for (int i = 0; i < pieces; ++i)
                name += parts[((seed = seed * 1103515245 + 12345) >> 16) % std::size(parts)];
            names.insert(name);
        }
        std::vector<std::string> hostNames(names.begin(), names.end());
        std::reverse(hostNames.begin(), hostNames.end());
        EXPECT_EQ(Named(hostNames), NamedByTheRule(hostNames)) << "round " << round;
    }
}

} // namespace
