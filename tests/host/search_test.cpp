// The directory search on a real directory: FindFirst and FindNextEntry through the host layer.
#include <dirent.h>
#include <fcntl.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "dosdiensten/search.h"
#include "scratch_drive.h"

namespace {

std::string NameOf(const SearchRecord& record) {
    return std::string(reinterpret_cast<const char*>(record.Name.characters), record.Name.length);
}

class Search : public ScratchDrive {
  protected:
    // Every name the search gives, in its order, until the first failed step.
    std::vector<std::string> All(const char* pattern, uint16_t mask) {
        std::vector<std::string> names;
        SearchRecord record{};
        FindFirst(TextView(reinterpret_cast<const uint8_t*>(pattern), static_cast<uint16_t>(strlen(pattern))),
                  mask, record);
        firstError = LastDosError;
        while (LastDosError == 0) {
            names.push_back(NameOf(record));
            FindNextEntry(record);
        }
        lastError = LastDosError;
        return names;
    }

    std::set<std::string> AllSet(const char* pattern, uint16_t mask) {
        auto names = All(pattern, mask);
        return std::set<std::string>(names.begin(), names.end());
    }

    uint16_t firstError = 0;
    uint16_t lastError = 0;
};

TEST_F(Search, ListsOrdinaryFilesWithSizeTimeAndCountedName) {
    MakeFile("AUTOEXEC.BAT", 1234);
    testfiles::SetLocalModificationTime(Path("AUTOEXEC.BAT"), 1994, 3, 2, 10, 27, 14);

    SearchRecord record{};
    FindFirst("*.*", 0, record);
    ASSERT_EQ(LastDosError, 0);
    EXPECT_EQ(record.Name.length, 12);
    EXPECT_EQ(NameOf(record), "AUTOEXEC.BAT");
    EXPECT_EQ(int32_t{record.Size}, 1234); // copied: a packed field binds no reference
    EXPECT_EQ(uint32_t{record.TimeStamp}, 0x1C625367u);
    EXPECT_EQ(record.Attributes, Archive);
    FindNextEntry(record);
    EXPECT_EQ(LastDosError, 18);
}

TEST_F(Search, SizesBeyondWhatASizeHoldsShowAsTheLargest) {
    struct {
        const char* name;
        off_t hostSize;
        int32_t shown;
    } const cases[] = {
        {"LARGEST.DAT", 2147483647, 2147483647}, {"TWOGIB.DAT", 2147483648, 2147483647},
        {"THREE.DAT", 3000000000, 2147483647},   {"FOURGIB.DAT", 4294967296, 2147483647},
        {"FIVE.DAT", 5000000000, 2147483647},
    };
    for (const auto& c : cases)
        testfiles::MakeSparseFile(Path(c.name), c.hostSize);
    for (const auto& c : cases) {
        SearchRecord record{};
        FindFirst(Text(c.name), 0, record);
        ASSERT_EQ(LastDosError, 0) << c.name;
        EXPECT_EQ(int32_t{record.Size}, c.shown) << c.name;
    }
}

TEST_F(Search, MaskZeroLeavesOutHiddenSystemAndDirectories) {
    REQUIRE_EXTENDED_ATTRIBUTES();
    MakeFile("plain.txt");
    MakeFile("hidden.txt");
    MakeFile("system.sys");
    MakeFile("readonly.txt");
    MakeFile(".profile");
    MakeDirectory("SUB");
    testfiles::SetDosAttributes(Path("hidden.txt"), 0x22);
    testfiles::SetDosAttributes(Path("system.sys"), 0x24);
    chmod(Path("readonly.txt").c_str(), 0444);

    EXPECT_EQ(AllSet("*.*", 0), (std::set<std::string>{"PLAIN.TXT", "READONLY.TXT"}));
    EXPECT_EQ(AllSet("*.*", ReadOnly), (std::set<std::string>{"PLAIN.TXT", "READONLY.TXT"}));
    EXPECT_EQ(AllSet("*.*", Hidden),
              (std::set<std::string>{"PLAIN.TXT", "READONLY.TXT", "HIDDEN.TXT", "PROFIL~1"}));
    EXPECT_EQ(AllSet("*.*", Directory), (std::set<std::string>{"PLAIN.TXT", "READONLY.TXT", "SUB"}));
    EXPECT_EQ(AllSet("*.*", Hidden | SystemFile | Directory).size(), 6u);
}

TEST_F(Search, RootHasNoDotEntriesASubdirectoryHasBoth) {
    MakeDirectory("SUB");
    EXPECT_EQ(All("*.*", Directory), (std::vector<std::string>{"SUB"}));
    EXPECT_TRUE(All("SUB\\*.*", 0).empty());
    EXPECT_NE(firstError, 0);
    EXPECT_EQ(All("SUB\\*.*", Directory), (std::vector<std::string>{".", ".."}));
}

TEST_F(Search, ErrorNumbers) {
    All("*.*", 0);
    EXPECT_EQ(firstError, 18); // an empty directory
    MakeFile("ONE.TXT");
    All("TWO.TXT", 0);
    EXPECT_EQ(firstError, 2);
    All("NOSUCH\\*.*", 0);
    EXPECT_EQ(firstError, 3);
    All("ONE.TXT\\*.*", 0);
    EXPECT_EQ(firstError, 3);
    EXPECT_EQ(All("one.txt", ReadOnly), (std::vector<std::string>{"ONE.TXT"}));
    EXPECT_EQ(lastError, 18);
}

TEST_F(Search, LongAndOddHostNamesShowAsAliases) {
    MakeFile("Lange naam.tekst");
    MakeFile("readme.txt");
    MakeFile("caf\xC3\xA9.txt");      // é is 82h in code page 437
    MakeFile("euro\xE2\x82\xAC.txt"); // the euro sign is not
    EXPECT_EQ(AllSet("*.*", 0),
              (std::set<std::string>{"LANGEN~1.TEK", "README.TXT", "CAF\x90.TXT", "EURO_~1.TXT"}));
    EXPECT_EQ(All("langen~1.tek", 0), (std::vector<std::string>{"LANGEN~1.TEK"}));
    EXPECT_EQ(All("CAF\x82.TXT", 0), (std::vector<std::string>{"CAF\x90.TXT"}));
}

// A pattern without wildcards is looked up alone; of host names with equal capitals the first in
// byte order stands for itself, the others have aliases, as in a listing of all.
TEST_F(Search, ANameWithoutWildcardsFindsTheEntryThatStandsForIt) {
    MakeFile("readme.txt", 1);
    MakeFile("Readme.txt", 2);
    MakeFile("Lange naam.tekst", 3);
    struct {
        const char* pattern;
        const char* name;
        int32_t size;
    } const cases[] = {
        {"README.TXT", "README.TXT", 2},     {"readme.txt", "README.TXT", 2},
        {"README~1.TXT", "README~1.TXT", 1}, {"LANGEN~1.TEK", "LANGEN~1.TEK", 3},
        {"LANGE.TEK", nullptr, 0},           {"README~2.TXT", nullptr, 0},
    };
    for (const auto& c : cases) {
        SearchRecord record{};
        FindFirst(Text(c.pattern), 0, record);
        if (c.name == nullptr) {
            EXPECT_EQ(LastDosError, 2) << c.pattern;
            continue;
        }
        ASSERT_EQ(LastDosError, 0) << c.pattern;
        EXPECT_EQ(NameOf(record), c.name);
        EXPECT_EQ(int32_t{record.Size}, c.size) << c.pattern;
        FindNextEntry(record);
        EXPECT_EQ(LastDosError, 18) << c.pattern;
    }
    EXPECT_EQ(AllSet("*.*", 0), (std::set<std::string>{"README.TXT", "README~1.TXT", "LANGEN~1.TEK"}));
}

TEST_F(Search, TwoSearchesSideBySide) {
    MakeFile("A.TXT");
    MakeFile("B.TXT");
    MakeFile("C.DAT");
    SearchRecord texts{}, all{};
    std::vector<std::string> seenTexts, seenAll;
    FindFirst("*.TXT", 0, texts);
    ASSERT_EQ(LastDosError, 0);
    seenTexts.push_back(NameOf(texts));
    FindFirst("*.*", 0, all);
    ASSERT_EQ(LastDosError, 0);
    seenAll.push_back(NameOf(all));
    for (bool moved = true; moved;) {
        moved = false;
        FindNextEntry(texts);
        if (LastDosError == 0)
            seenTexts.push_back(NameOf(texts)), moved = true;
        FindNextEntry(all);
        if (LastDosError == 0)
            seenAll.push_back(NameOf(all)), moved = true;
    }
    EXPECT_EQ(std::set<std::string>(seenTexts.begin(), seenTexts.end()),
              (std::set<std::string>{"A.TXT", "B.TXT"}));
    EXPECT_EQ(seenAll.size(), 3u);
}

TEST_F(Search, ACopiedRecordGoesOnAfterTheOriginalHasRunOut) {
    for (const char* name : {"A.TXT", "B.TXT", "C.TXT", "D.TXT"})
        MakeFile(name);
    SearchRecord record{};
    FindFirst("*.*", 0, record);
    ASSERT_EQ(LastDosError, 0);
    SearchRecord copy = record;
    std::vector<std::string> original, copied;
    for (FindNextEntry(record); LastDosError == 0; FindNextEntry(record))
        original.push_back(NameOf(record));
    for (FindNextEntry(copy); LastDosError == 0; FindNextEntry(copy))
        copied.push_back(NameOf(copy));
    EXPECT_EQ(original.size(), 3u);
    EXPECT_EQ(copied, original);
    EXPECT_EQ(LastDosError, 18);
}

} // namespace

namespace {

TEST_F(Search, PatternsWithDriveAndDirectory) {
    MakeDirectory("Sub");
    MakeFile("Sub/a.txt");
    MakeFile("Sub/b.dat");
    EXPECT_EQ(All("C:\\SUB\\*.TXT", 0), (std::vector<std::string>{"A.TXT"}));
    EXPECT_EQ(All("sub\\*.*", 0).size(), 2u);
    EXPECT_EQ(All("SUB\\..\\SUB\\B.DAT", 0), (std::vector<std::string>{"B.DAT"}));
    EXPECT_TRUE(All("Q:\\*.*", 0).empty());
    EXPECT_EQ(firstError, 3);
}

TEST_F(Search, APatternIsCutTo79Characters) {
    MakeFile("A.TX");
    MakeFile("A.TXT");
    std::string even, odd = "..\\"; // ".\" steps stay where they are, ".." stops at the root
    while (even.size() < 74)
        even += ".\\";
    while (odd.size() < 75)
        odd += ".\\";
    EXPECT_EQ(All((even + "A.TXT").c_str(), 0), (std::vector<std::string>{"A.TXT"})); // 79: used whole
    EXPECT_EQ(All((odd + "A.TXT").c_str(), 0), (std::vector<std::string>{"A.TX"}));   // 80: the last T cut
}

TEST_F(Search, EntriesComeInTheHostDirectorysOrder) {
    for (const char* name : {"ONE", "TWO", "THREE", "FOUR", "FIVE", "SIX"})
        MakeFile(name);
    std::vector<std::string> hostOrder;
    DIR* directory = opendir(root.c_str());
    while (dirent* entry = readdir(directory))
        if (entry->d_name[0] != '.')
            hostOrder.push_back(entry->d_name);
    closedir(directory);
    EXPECT_EQ(All("*.*", 0), hostOrder);
}

TEST_F(Search, AnEntryRemovedBetweenStepsIsPassedOver) {
    MakeFile("A.TXT");
    MakeFile("B.TXT");
    MakeFile("C.TXT");
    SearchRecord record{};
    FindFirst("*.*", 0, record);
    ASSERT_EQ(LastDosError, 0);
    std::vector<std::string> seen = {NameOf(record)};
    for (const char* name : {"A.TXT", "B.TXT", "C.TXT"})
        if (seen[0] != name && unlink(Path(name).c_str()) == 0)
            break;
    for (FindNextEntry(record); LastDosError == 0; FindNextEntry(record))
        seen.push_back(NameOf(record));
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_EQ(LastDosError, 18);
}

// Unfinished listings keep their directory open. When no descriptor is left, the listings least
// recently used give theirs up, so that a new search still runs; an old one given up goes on. The
// table remembers 32 searches: the new one takes the slot of the oldest, which has then run out.
TEST_F(Search, ANewSearchRunsWhenOldOnesHoldTheLastDescriptors) {
    MakeFile("A.TXT");
    MakeFile("B.TXT");
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        SearchRecord old[32] = {};
        for (SearchRecord& record : old) {
            FindFirst("*.*", 0, record);
            if (LastDosError != 0)
                _exit(1);
        }
        // The limit just above the highest descriptor in use, and every gap below it filled.
        int highest = 0;
        for (int fd = 0; fd < 1024; ++fd)
            if (fcntl(fd, F_GETFD) != -1)
                highest = fd;
        struct rlimit limit;
        getrlimit(RLIMIT_NOFILE, &limit);
        limit.rlim_cur = static_cast<rlim_t>(highest + 1);
        if (setrlimit(RLIMIT_NOFILE, &limit) != 0)
            _exit(2);
        while (open("/", O_PATH) != -1) {
        }
        // No member of the fixture from here on: UBSan's check of an object's type needs a pipe,
        // which would fail now.
        SearchRecord record{};
        FindFirst("*.*", 0, record);
        if (LastDosError != 0)
            _exit(3);
        FindNextEntry(record);
        if (LastDosError != 0)
            _exit(3);
        FindNextEntry(old[0]); // its slot taken
        if (LastDosError != 18)
            _exit(4);
        FindNextEntry(old[1]); // the least recently used left: given up, opened again
        if (LastDosError != 0)
            _exit(4);
        FindNextEntry(old[31]);
        _exit(LastDosError == 0 ? 0 : 5);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the step that failed, from 1";
}

// The descriptors open on this test's directories: the drive's root and what the searches hold.
int DescriptorsIn(const std::string& root) {
    int count = 0;
    DIR* directory = opendir("/proc/self/fd");
    while (dirent* entry = readdir(directory)) {
        char target[4096];
        ssize_t length = readlinkat(dirfd(directory), entry->d_name, target, sizeof target - 1);
        if (length <= 0)
            continue;
        target[length] = 0;
        count += strncmp(target, root.c_str(), root.size()) == 0 &&
                 (target[root.size()] == 0 || target[root.size()] == '/');
    }
    closedir(directory);
    return count;
}

// A search that has run out, or that found nothing, holds no descriptor, as DOS keeps no handle for
// a search.
TEST_F(Search, ASearchThatHasEndedHoldsNoDescriptor) {
    MakeDirectory("SUB");
    MakeFile("SUB/A.TXT");
    MakeFile("A.TXT");
    MakeFile("B.TXT");
    struct {
        const char* pattern;
        uint16_t firstError; // and then 18 to the end
    } const cases[] = {
        {"*.*", 0}, {"SUB\\*.*", 0}, {"*.BAT", 18}, {"A.TXT", 0}, {"GEEN.TXT", 2}, {"SUB\\GEEN.*", 18},
    };
    const int before = DescriptorsIn(root);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        for (int search = 0; search < 40; ++search) {
            SearchRecord record{};
            FindFirst(Text(c.pattern), Directory, record);
            ASSERT_EQ(LastDosError, c.firstError);
            while (LastDosError == 0)
                FindNextEntry(record);
            ASSERT_EQ(LastDosError, c.firstError == 0 ? 18 : c.firstError);
        }
        EXPECT_EQ(DescriptorsIn(root), before);
    }
}

// Unfinished searches hold no more than a few descriptors between them: the oldest gives its up
// and goes on where it was when it is continued.
TEST_F(Search, UnfinishedSearchesHoldAFewDescriptorsAndAllGoOn) {
    MakeDirectory("SUB");
    for (const char* name : {"A.TXT", "B.TXT", "C.TXT", "SUB/A.TXT", "SUB/B.TXT", "SUB/C.TXT"})
        MakeFile(name);
    const std::vector<std::string> inRoot = All("*.*", 0), inSub = All("SUB\\*.*", 0);
    ASSERT_EQ(inRoot.size(), 3u);
    ASSERT_EQ(inSub.size(), 3u);
    const int before = DescriptorsIn(root);
    SearchRecord records[32] = {};
    for (int search = 0; search < 32; ++search) {
        FindFirst(search % 2 == 0 ? Text("*.*") : Text("SUB\\*.*"), 0, records[search]);
        ASSERT_EQ(LastDosError, 0);
    }
    EXPECT_LE(DescriptorsIn(root) - before, 8);
    for (int search = 0; search < 32; ++search) { // the oldest first: each opened again
        SCOPED_TRACE(search);
        std::vector<std::string> names = {NameOf(records[search])};
        for (FindNextEntry(records[search]); LastDosError == 0; FindNextEntry(records[search]))
            names.push_back(NameOf(records[search]));
        EXPECT_EQ(LastDosError, 18);
        EXPECT_EQ(names, search % 2 == 0 ? inRoot : inSub);
        EXPECT_LE(DescriptorsIn(root) - before, 8);
    }
    EXPECT_EQ(DescriptorsIn(root), before);
}

// A listing that gave its descriptor up opens its directory again from the drive's open directory by
// the names it had, following no link: a directory replaced in the meantime, by a link to one
// outside the drive or by another directory, is not the one listed, and the search has run out.
TEST_F(Search, AListingOpenedAgainIsTheSameDirectoryOrNone) {
    struct {
        const char* what;
        const char* replacement; // a link to this target, or a new directory for none
        bool goesOn;
    } const cases[] = {
        {"moved away and back", nullptr, true},
        {"replaced by a link outside the drive", "../outside/SUB", false},
        {"replaced by a link inside the drive", "OTHER", false},
        {"replaced by a new directory", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MakeDirectory("drive");
        MakeDirectory("drive/SUB");
        MakeDirectory("drive/OTHER");
        MakeDirectory("outside");
        MakeDirectory("outside/SUB");
        for (const char* directory : {"drive/SUB", "drive/OTHER", "outside/SUB"})
            for (const char* name : {"A.TXT", "B.TXT", "C.TXT"})
                MakeFile(std::string(directory) + "/" + name);
        host::MapDrive(DriveC, Path("drive").c_str());
        const std::vector<std::string> outsideBefore = testfiles::TreeSnapshot(Path("outside"));

        SearchRecord record{};
        FindFirst("C:\\SUB\\*.*", 0, record);
        ASSERT_EQ(LastDosError, 0);
        std::vector<std::string> names = {NameOf(record)};
        for (int other = 0; other < 8; ++other) { // newer unfinished searches: this one gives its up
            SearchRecord newer{};
            FindFirst("C:\\OTHER\\*.*", 0, newer);
            ASSERT_EQ(LastDosError, 0);
        }
        ASSERT_EQ(rename(Path("drive/SUB").c_str(), Path("SUB.old").c_str()), 0);
        if (c.replacement == nullptr)
            ASSERT_EQ(rename(Path("SUB.old").c_str(), Path("drive/SUB").c_str()), 0);
        else if (c.replacement[0] == 0)
            MakeDirectory("drive/SUB"), MakeFile("drive/SUB/Z.TXT");
        else
            ASSERT_EQ(symlink(c.replacement, Path("drive/SUB").c_str()), 0);
        for (FindNextEntry(record); LastDosError == 0; FindNextEntry(record))
            names.push_back(NameOf(record));
        EXPECT_EQ(LastDosError, 18);
        EXPECT_EQ(names.size(), c.goesOn ? 3u : 1u);
        EXPECT_EQ(testfiles::TreeSnapshot(Path("outside")), outsideBefore);
        host::MapDrive(DriveC, root.c_str());
        std::filesystem::remove_all(Path("drive"));
        std::filesystem::remove_all(Path("outside"));
        std::filesystem::remove_all(Path("SUB.old"));
    }
}

TEST_F(Search, PositionsBeyond65535Entries) {
    constexpr int count = 70000;
    for (int i = 0; i < count; ++i) {
        char name[16];
        snprintf(name, sizeof name, "F%07d.DAT", i);
        int descriptor = open(Path(name).c_str(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(descriptor, 0);
        close(descriptor);
    }
    std::vector<std::string> names = All("*.*", 0);
    EXPECT_EQ(names.size(), static_cast<size_t>(count));
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), static_cast<size_t>(count));
    EXPECT_EQ(lastError, 18);
}

} // namespace
