// 8.3 names: what a program's name becomes, which host names stand for themselves, wildcards, aliases.
#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "dosdiensten/disk_rules/dos_names.h"

namespace {

const uint8_t* Bytes(const char* text) {
    return reinterpret_cast<const uint8_t*>(text);
}

// The 11-character form as a string, or "invalid".
std::string Formed(const char* text, bool wildcards) {
    msdos::DosName name;
    if (!msdos::FormDosName(Bytes(text), strlen(text), wildcards, name))
        return "invalid";
    // The fields are 11 bytes padded with blanks: 8 for the base, 3 for the extension, no dot
    // between. The length is passed along, so no closing zero is needed.
    return std::string(reinterpret_cast<const char*>(name.fields), 11);
}

// The base is cut to 8 characters and the extension to 3, so BESTANDJE.DATA becomes BESTANDJ and
// DAT. Blanks and dots at the end go: "name.tx ." loses both and keeps TX. A dot in front is
// refused, except in the two names "." and "..".
TEST(DosNames, AProgramsNameIsCutTo83InCapitalsWithoutTrailingBlanksOrDots) {
    struct Case {
        const char* text;
        const char* fields;
    } cases[] = {
        {"BESTAND.TXT", "BESTAND TXT"},
        {"bestand.txt", "BESTAND TXT"},
        {"BESTANDJE.DATA", "BESTANDJDAT"},
        {"Test ", "TEST       "},
        {"TEST.", "TEST       "},
        {"name.tx .", "NAME    TX "},
        {"README", "README     "},
        {"caf\x82", "CAF\x90       "}, // é has the capital É in code page 437
        {"\x85", "\x85          "},    // à has none
        {".", ".          "},
        {"..", "..         "},
        {"A.B.C", "invalid"},
        {".PROFILE", "invalid"},
        {"A B", "invalid"},
        {"A/B", "invalid"},
        {"A*", "invalid"},
        {"A?B", "invalid"},
        {"...", "invalid"},
        {"", "invalid"},
        {"X+Y", "invalid"},
        {"TAB\t", "invalid"},
        {"!#$%&'()", "!#$%&'()   "},
        {"-@^_{}~`", "-@^_{}~`   "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Formed(c.text, false), c.fields) << c.text;
}

TEST(DosNames, WildcardsFillTheirField) {
    struct Case {
        const char* text;
        const char* fields;
    } cases[] = {
        {"*.*", "???????????"},      {"*", "????????   "},       {"*.", "????????   "},
        {"A*.T*", "A???????T??"},    {"A*B.TXT", "A???????TXT"}, {"??.?", "??      ?  "},
        {"TEST.DAT", "TEST    DAT"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Formed(c.text, true), c.fields) << c.text;
}

TEST(DosNames, PatternMatching) {
    struct Case {
        const char* pattern;
        const char* name;
        bool matches;
    } cases[] = {
        {"*.*", "README.TXT", true},    {"*.*", "README", true},        {"*.*", ".", true},
        {"*", "README", true},          {"*", "README.TXT", false},     {"*.TXT", "A.TXT", true},
        {"*.TXT", "A.TX", false},       {"?.TXT", "AB.TXT", false},     {"??.TXT", "A.TXT", true},
        {"test.dat", "TEST.DAT", true}, {"TEST.DAT", "TEST.DA", false}, {"TEST", "TEST.DAT", false},
    };
    for (const Case& c : cases) {
        msdos::DosName pattern, name;
        // Forming puts test.dat into capitals before it is compared. The pattern may hold
        // wildcards, the name may not.
        ASSERT_TRUE(msdos::FormDosName(Bytes(c.pattern), strlen(c.pattern), true, pattern));
        ASSERT_TRUE(msdos::FormDosName(Bytes(c.name), strlen(c.name), false, name));
        EXPECT_EQ(msdos::MatchesPattern(pattern, name), c.matches) << c.pattern << " " << c.name;
    }
}

// This check refuses what FormDosName would cut to fit: bestandje.dat has 9 characters in its
// base, and "name." ends in a dot. Small letters are no hindrance, as they are shown in capitals.
TEST(DosNames, HostNamesThatStandForThemselves) {
    struct Case {
        const char* text;
        const char* shown; // nullptr: needs an alias
    } cases[] = {
        {"readme.txt", "README.TXT"},
        {"AUTOEXEC.BAT", "AUTOEXEC.BAT"},
        {"makefile", "MAKEFILE"},
        {"a.b", "A.B"},
        {"12345678.123", "12345678.123"},
        {"Lange naam.tekst", nullptr},
        {"bestandje.dat", nullptr},
        {"name.", nullptr},
        {".profile", nullptr},
        {"a.b.c", nullptr},
        {"a+b", nullptr},
        {"x.tekst", nullptr},
        {"a b", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        msdos::DosName name;
        bool valid = msdos::IsValidShortName(Bytes(c.text), strlen(c.text), name);
        EXPECT_EQ(valid, c.shown != nullptr) << c.text;
        if (valid && c.shown != nullptr) {
            // 8 characters, the dot, 3 characters and the closing zero make 13.
            char text[13];
            msdos::DosNameText(name, text);
            EXPECT_STREQ(text, c.shown);
        }
    }
}

// The tilde and the number count among the 8 characters of the base, so a longer number takes more
// of the stem: LANGEN~9, then LANGE~10, then LANG~123. A short stem is not padded (AB~2), and
// "..." leaves no stem at all, just ~1.
TEST(DosNames, AliasesInTheVfatManner) {
    struct Case {
        const char* hostName;
        uint32_t number;
        const char* alias;
    } cases[] = {
        {"Lange naam.tekst", 1, "LANGEN~1.TEK"},
        {"Lange naam.tekst", 9, "LANGEN~9.TEK"},
        {"Lange naam.tekst", 10, "LANGE~10.TEK"},
        {"Lange naam.tekst", 123, "LANG~123.TEK"},
        {"archive.tar.gz", 1, "ARCHIV~1.GZ"}, // the extension follows the last dot
        {".profile", 1, "PROFIL~1"},          // a leading dot starts no extension
        {"name.", 1, "NAME~1"},
        {"a+b=c.txt", 1, "A_B_C~1.TXT"}, // characters a DOS name cannot hold become _
        {"ab", 2, "AB~2"},
        {"x.t e x t", 1, "X~1.TEX"}, // blanks dropped in the extension too
        {"...", 1, "~1"},
    };
    for (const Case& c : cases) {
        msdos::AliasStem stem = msdos::FormAliasStem(Bytes(c.hostName), strlen(c.hostName));
        char text[13];
        msdos::DosNameText(msdos::FormAlias(stem, c.number), text);
        EXPECT_STREQ(text, c.alias) << c.hostName << " " << c.number;
    }
}

} // namespace
