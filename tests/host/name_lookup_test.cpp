// One name looked up in a real directory, by its spellings, by one reading, and the cheapest way:
// each gives what the naming of the whole directory gives.
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "dosdiensten/host/disk/host_names.h"
#include "scratch_drive.h"

namespace {

msdos::DosName NameOf(const char* text) {
    msdos::DosName name;
    EXPECT_TRUE(msdos::FormDosName(reinterpret_cast<const uint8_t*>(text), strlen(text), false, name)) << text;
    return name;
}

std::string TextOf(const msdos::DosName& name) {
    char text[13];
    msdos::DosNameText(name, text);
    return text;
}

class NameLookup : public ScratchDrive {
  protected:
    void SetUp() override {
        ScratchDrive::SetUp();
        directory = open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(directory, 0);
    }
    void TearDown() override {
        close(directory);
        ScratchDrive::TearDown();
    }

    // Every way of looking up each name gives the entry the whole listing gives it, or none.
    void ExpectEveryWayAsTheListing(const std::vector<msdos::DosName>& names) {
        msdos::Result<host::NameListing> listing = host::ReadDirectoryNames(directory);
        ASSERT_EQ(listing.Error(), 0);
        for (const msdos::DosName& name : names) {
            size_t index = listing.Value().Find(name);
            std::string expected = index < listing.Value().Count() ? listing.Value().HostName(index) : "";
            for (host::LookupBy by :
                 {host::LookupBy::Spellings, host::LookupBy::Reading, host::LookupBy::Cheapest}) {
                msdos::Result<std::string> found = host::FindHostEntry(directory, name, by);
                EXPECT_EQ(found.Error(), 0) << TextOf(name);
                EXPECT_EQ(found.Value(), expected) << TextOf(name) << " looked up by " << static_cast<int>(by);
            }
        }
        for (size_t index = 0; index < listing.Value().Count(); ++index) {
            msdos::Result<msdos::DosName> shown =
                host::DosNameOfHostEntry(directory, listing.Value().HostName(index));
            EXPECT_EQ(shown.Error(), 0) << listing.Value().HostName(index);
            EXPECT_EQ(TextOf(shown.Value()), TextOf(listing.Value().Name(index)))
                << listing.Value().HostName(index);
        }
        EXPECT_EQ(host::DosNameOfHostEntry(directory, "not there").Error(), msdos::kPathNotFound);
    }

    int directory = -1;
};

TEST_F(NameLookup, EveryWayGivesWhatTheWholeListingGives) {
    const std::vector<std::vector<std::string>> directories = {
        // Equal capitals: the first in byte order stands for itself, wherever the capitals are.
        {"readme.txt", "README.TXT", "Readme.txt"},
        {"readme.txt", "Readme.txt", "rEADME.TXT"},
        {"caf\xC3\xA9.txt", "caf\xC3\x89.txt"},
        // Host names that look like aliases take theirs first; an alias skips them.
        {"lange naam.tekst", "LANGEN~1.TEK", "langen~2.tek", "Lange naam 2.tekst"},
        // Eleven letters: 2048 spellings, more than are worth trying here.
        {"abcdefgh.ijk", "ABCDEFGH.IJk", "aBcDeFgH.iJk"},
        {"bad\xFF.txt", "euro\xE2\x82\xAC.txt", ".profile", "123", "x"},
    };
    for (const auto& hostNames : directories) {
        for (const std::string& hostName : testfiles::Entries(root))
            ASSERT_EQ(unlink(Path(hostName).c_str()), 0);
        for (const std::string& hostName : hostNames)
            MakeFile(hostName);
        SCOPED_TRACE(hostNames.front());
        ExpectEveryWayAsTheListing({NameOf("README.TXT"), NameOf("CAF\x90.TXT"), NameOf("LANGEN~1.TEK"),
                                    NameOf("LANGEN~2.TEK"), NameOf("LANGEN~3.TEK"), NameOf("LANGEN~4.TEK"),
                                    NameOf("ABCDEFGH.IJK"), NameOf("ABCDEF~1.IJK"), NameOf("BAD_~1.TXT"),
                                    NameOf("EURO_~1.TXT"), NameOf("PROFIL~1"), NameOf("123"), NameOf("X"),
                                    NameOf("MISSING.TXT"), NameOf("."), NameOf("..")});
    }
}

// A directory, a dangling link and a link to a file are entries like any other.
TEST_F(NameLookup, EntriesOfEveryKind) {
    MakeDirectory("Sub");
    MakeFile("file.txt");
    ASSERT_EQ(symlink("nowhere", Path("dangling").c_str()), 0);
    ASSERT_EQ(symlink("file.txt", Path("Link.txt").c_str()), 0);
    ExpectEveryWayAsTheListing({NameOf("SUB"), NameOf("DANGLING"), NameOf("LINK.TXT"), NameOf("FILE.TXT")});
    EXPECT_EQ(host::FindHostEntry(directory, NameOf("DANGLING")).Value(), "dangling");
}

// Nothing is kept from one lookup to the next: an entry made or removed from outside shows at once.
TEST_F(NameLookup, SeesWhatChangedSinceTheLastLookup) {
    for (host::LookupBy by : {host::LookupBy::Spellings, host::LookupBy::Reading}) {
        EXPECT_EQ(host::FindHostEntry(directory, NameOf("TEST.DAT"), by).Value(), "");
        MakeFile("test.dat");
        EXPECT_EQ(host::FindHostEntry(directory, NameOf("TEST.DAT"), by).Value(), "test.dat");
        MakeFile("Test.dat");
        EXPECT_EQ(host::FindHostEntry(directory, NameOf("TEST.DAT"), by).Value(), "Test.dat");
        ASSERT_EQ(unlink(Path("Test.dat").c_str()), 0);
        ASSERT_EQ(unlink(Path("test.dat").c_str()), 0);
        EXPECT_EQ(host::FindHostEntry(directory, NameOf("TEST.DAT"), by).Value(), "");
    }
}

} // namespace
