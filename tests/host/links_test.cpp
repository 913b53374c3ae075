// Symbolic links in a drive: every operation on a name through every kind of link, with the tree
// outside the drive compared before and after. A link that stays on the drive is followed; one that
// leaves it, dangles or loops is followed by no operation.
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include "dosdiensten/msdos.h"
#include "dosdiensten/search.h"
#include "scratch_drive.h"
#include "support/test_names.h"

namespace {

using testfiles::TreeSnapshot;

enum class Leads {
    ToFile,      // inside the drive, to REAL.TXT or another file
    ToDirectory, // inside the drive, to a directory holding FILE.TXT and SUBDIR
    Nowhere,     // outside, dangling or looping: blocked
};

// The link under test in the drive's root, and one more (HOP) where a case needs a second link.
// {drive} and {outside} stand for the real paths of the two directories.
struct LinkCase {
    const char* name;
    const char* target;
    Leads leads;
    const char* hop = nullptr;        // HOP's target
    const char* insideFile = nullptr; // ToFile: the file below the drive it leads to
};

std::string CaseName(const LinkCase& c) {
    std::ostringstream text;
    text << c.name << " -> " << c.target;
    return text.str();
}
TEST_CASE_NAMES(LinkCase)

const LinkCase kLinks[] = {
    {"INFILE", "REAL.TXT", Leads::ToFile, nullptr, "REAL.TXT"},
    {"INDIR", "REALDIR", Leads::ToDirectory},
    {"ABSFILE", "{drive}/REAL.TXT", Leads::ToFile, nullptr, "REAL.TXT"},
    {"ABSDIR", "{drive}//REALDIR/", Leads::ToDirectory},
    {"DOTDOTIN", "REALDIR/../REAL.TXT", Leads::ToFile, nullptr, "REAL.TXT"},
    {"CHAIN", "HOP", Leads::ToFile, "REALDIR/FILE.TXT", "REALDIR/FILE.TXT"},
    {"CHAINDIR", "./HOP", Leads::ToDirectory, "{drive}/REALDIR"},
    {"VIA", "HOP/FILE.TXT", Leads::ToFile, "REALDIR", "REALDIR/FILE.TXT"},
    {"OUTFILE", "{outside}/BESTAND.DAT", Leads::Nowhere},
    {"OUTDIR", "{outside}/SUB", Leads::Nowhere},
    {"UPFILE", "../outside/BESTAND.DAT", Leads::Nowhere},
    {"UPDIR", "../outside/SUB", Leads::Nowhere},
    {"BACKIN", "../drive/REAL.TXT", Leads::Nowhere}, // leaves the drive, if only to come back
    {"ABOVE", "..", Leads::Nowhere},
    {"HOSTROOT", "/", Leads::Nowhere},
    {"DANGLE", "NOTHING.TXT", Leads::Nowhere},
    {"DANGOUT", "../outside/NEW.TXT", Leads::Nowhere},
    {"DANGABS", "{outside}/NEWDIR/NEW.TXT", Leads::Nowhere},
    {"THRUFILE", "REAL.TXT/FILE.TXT", Leads::Nowhere},
    {"CHAINOUT", "HOP", Leads::Nowhere, "../outside/BESTAND.DAT"},
    {"VIAOUT", "HOP/FILE.TXT", Leads::Nowhere, "{outside}/SUB"},
    {"LOOP", "HOP", Leads::Nowhere, "LOOP"},
};

// Each operation on a name; `where` is the directory part ("" or "LINK\") for a second name.
struct Operation {
    const char* name;
    const char* below; // the name used below the link when the link is a directory on the way
    uint16_t (*run)(const std::string& name, const std::string& where);
};

uint16_t Closed(msdos::Result<uint16_t> opened, const char* data) {
    if (!opened.Ok())
        return opened.Error();
    if (data != nullptr)
        (void)msdos::WriteHandle(opened.Value(), data, 3);
    return msdos::CloseHandle(opened.Value()).Error();
}

uint16_t Find(const std::string& pattern) {
    SearchRecord record{};
    msdos::SetTransferArea(&record);
    uint16_t error = msdos::FindFirst(pattern.c_str(), Hidden | SystemFile | Directory).Error();
    msdos::SetTransferArea(nullptr);
    return error;
}

const Operation kOperations[] = {
    {"OpenToRead", "FILE.TXT",
     [](const std::string& name, const std::string&) {
         return Closed(msdos::OpenFile(name.c_str(), msdos::kReadAccess), nullptr);
     }},
    {"OpenToWrite", "FILE.TXT",
     [](const std::string& name, const std::string&) {
         return Closed(msdos::OpenFile(name.c_str(), msdos::kReadWriteAccess), "wxw");
     }},
    {"Create", "NEW.TXT",
     [](const std::string& name, const std::string&) {
         return Closed(msdos::CreateFile(name.c_str(), 0), "new");
     }},
    {"Erase", "FILE.TXT",
     [](const std::string& name, const std::string&) { return msdos::DeleteFile(name.c_str()).Error(); }},
    {"RenameIt", "FILE.TXT",
     [](const std::string& name, const std::string& where) {
         return msdos::RenameFile(name.c_str(), (where + "RENAMED").c_str()).Error();
     }},
    {"RenameOntoIt", "NEW.TXT",
     [](const std::string& name, const std::string&) {
         return msdos::RenameFile("OTHER.TXT", name.c_str()).Error();
     }},
    {"Make", "NEWDIR",
     [](const std::string& name, const std::string&) { return msdos::MakeDirectory(name.c_str()).Error(); }},
    {"Remove", "SUBDIR",
     [](const std::string& name, const std::string&) { return msdos::RemoveDirectory(name.c_str()).Error(); }},
    // Entered, the directory takes a new one, which must land where the link leads.
    {"ChangeDirectory", "SUBDIR",
     [](const std::string& name, const std::string&) {
         uint16_t error = msdos::ChangeDirectory(name.c_str()).Error();
         if (error == 0) {
             error = msdos::MakeDirectory("MADEHERE").Error();
             (void)msdos::ChangeDirectory("C:\\");
         }
         return error;
     }},
    {"GetAttributes", "FILE.TXT",
     [](const std::string& name, const std::string&) { return msdos::GetAttributes(name.c_str()).Error(); }},
    {"SetAttributes", "FILE.TXT",
     [](const std::string& name, const std::string&) {
         return msdos::SetAttributes(name.c_str(), Hidden).Error();
     }},
    {"SearchForIt", "FILE.TXT", [](const std::string& name, const std::string&) { return Find(name); }},
    {"SearchInIt", "SUBDIR",
     [](const std::string& name, const std::string&) { return Find(name + "\\*.*"); }},
};
constexpr size_t kOperationCount = sizeof kOperations / sizeof kOperations[0];
enum : size_t { kErase = 3, kRenameIt = 4, kSetAttributes = 10, kSearchForIt = 11 };

// The operation on the link's own name, by what the link leads to.
constexpr uint16_t kOnTheLink[3][kOperationCount] = {
    // read write create erase rename onto make remove cd get set search-for search-in
    {0, 0, 0, 0, 0, 5, 5, 3, 3, 0, 0, 0, 3}, // ToFile
    {5, 5, 5, 0, 0, 5, 5, 3, 0, 0, 0, 0, 0}, // ToDirectory: erase removes the link
    {5, 5, 5, 0, 0, 5, 5, 5, 5, 5, 5, 2, 5}, // Nowhere: erase and rename act on the link itself
};
// The operation on a name below the link, the link a directory on the way.
constexpr uint16_t kBelowTheLink[3] = {3, 0, 5};

struct Row {
    LinkCase link;
    size_t operation;
    bool below;
};

std::string CaseName(const Row& row) {
    return std::string(row.link.name) + (row.below ? "_Below_" : "_") + kOperations[row.operation].name;
}
TEST_CASE_NAMES(Row)

std::vector<Row> AllRows() {
    std::vector<Row> rows;
    for (const LinkCase& link : kLinks)
        for (bool below : {false, true})
            for (size_t operation = 0; operation < kOperationCount; ++operation)
                rows.push_back({link, operation, below});
    return rows;
}

std::string RealPath(const std::string& path) {
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) != nullptr ? resolved : path;
}

std::string Expand(std::string text, const std::string& drive, const std::string& outside) {
    for (auto [key, value] : {std::pair<std::string, std::string>{"{drive}", drive}, {"{outside}", outside}})
        if (size_t at = text.find(key); at != std::string::npos)
            text.replace(at, key.size(), value);
    return text;
}

std::string LinkTarget(const std::string& path) {
    char target[PATH_MAX];
    ssize_t length = readlink(path.c_str(), target, sizeof target);
    return length < 0 ? "<no link>" : std::string(target, static_cast<size_t>(length));
}

// In the scratch directory: drive/ as C: and outside/ beside it, each with a file and a directory
// that holds FILE.TXT and SUBDIR, so that an operation that wrongly follows a link would succeed.
class LinksInADrive : public ScratchDrive {
  protected:
    void SetUp() override {
        ScratchDrive::SetUp();
        MakeDirectory("drive");
        MakeDirectory("outside");
        for (const char* top : {"drive/REALDIR", "outside/SUB"}) {
            MakeDirectory(top);
            MakeDirectory(std::string(top) + "/SUBDIR");
            WriteFile(Path(std::string(top) + "/FILE.TXT"), "inner");
        }
        WriteFile(Path("drive/REAL.TXT"), "real");
        WriteFile(Path("drive/OTHER.TXT"), "other");
        WriteFile(Path("outside/BESTAND.DAT"), "outside");
        testfiles::SetDosAttributes(Path("outside/BESTAND.DAT"), Archive);
        drive = RealPath(Path("drive"));
        outside = RealPath(Path("outside"));
        host::MapDrive(DriveC, drive.c_str());
    }

    void Link(const std::string& name, const char* target) {
        ASSERT_EQ(symlink(Expand(target, drive, outside).c_str(), (drive + "/" + name).c_str()), 0) << name;
    }

    std::string drive, outside;
};

class EveryOperation : public LinksInADrive, public testing::WithParamInterface<Row> {};

TEST_P(EveryOperation, ThroughEveryLink) {
    const Row& row = GetParam();
    const LinkCase& link = row.link;
    const Operation& operation = kOperations[row.operation];
    Link(link.name, link.target);
    if (link.hop != nullptr)
        Link("HOP", link.hop);
    const std::string linkPath = drive + "/" + link.name;
    const std::string targetBefore = LinkTarget(linkPath);
    const std::vector<std::string> outsideBefore = TreeSnapshot(outside);

    const std::string where = row.below ? std::string(link.name) + "\\" : "";
    const std::string name = row.below ? where + operation.below : link.name;
    const uint16_t error = operation.run(name, where);
    const int leads = static_cast<int>(link.leads);
    uint16_t expected = row.below ? kBelowTheLink[leads] : kOnTheLink[leads][row.operation];
    if (row.operation == kSetAttributes && expected == 0 && !KeepsExtendedAttributes())
        expected = 5; // a file system that cannot keep them refuses

    EXPECT_EQ(TreeSnapshot(outside), outsideBefore) << "the tree outside the drive changed";
    EXPECT_FALSE(Exists(Path("MADEHERE")) || Exists(Path("RENAMED"))) << "a name landed above the drive";
    EXPECT_EQ(error, expected) << operation.name << " " << name;

    if (row.below)
        return;
    // Erasing and renaming act on the link; nothing else changes it.
    const bool linkGoes = error == 0 && (row.operation == kErase || row.operation == kRenameIt);
    EXPECT_EQ(LinkTarget(linkPath), linkGoes ? "<no link>" : targetBefore);
    if (linkGoes && row.operation == kRenameIt)
        EXPECT_EQ(LinkTarget(drive + "/RENAMED"), targetBefore);
    if (link.leads == Leads::ToDirectory)
        EXPECT_EQ(ReadFile(drive + "/REALDIR/FILE.TXT"), "inner") << "the link's target changed";
    if (link.insideFile != nullptr) {
        std::optional<std::string> content = ReadFile(drive + "/" + link.insideFile);
        ASSERT_TRUE(content) << "the link's target went: " << link.insideFile;
        if (std::string(operation.name) == "OpenToWrite")
            EXPECT_EQ(content->substr(0, 3), "wxw") << "written through the link";
        if (std::string(operation.name) == "Create")
            EXPECT_EQ(*content, "new") << "created over through the link";
    }
}

INSTANTIATE_TEST_SUITE_P(Table, EveryOperation, testing::ValuesIn(AllRows()), testnames::ByCaseName());

// A link that leads within the drive stands for its target: its attributes, its content, its
// entries; the current directory inside it is named as DOS entered it.
TEST_F(LinksInADrive, ALinkInsideTheDriveStandsForItsTarget) {
    Link("INFILE", "REALDIR/FILE.TXT");
    Link("INDIR", "{drive}/REALDIR");
    ASSERT_TRUE(testfiles::SetDosAttributes(drive + "/REALDIR/FILE.TXT", ReadOnly | Archive) ||
                chmod((drive + "/REALDIR/FILE.TXT").c_str(), 0444) == 0);
    EXPECT_EQ(msdos::GetAttributes("INFILE").Value(), ReadOnly | Archive);
    EXPECT_EQ(msdos::OpenFile("INFILE", msdos::kReadWriteAccess).Error(), 5) << "the target is read-only";
    EXPECT_EQ(msdos::GetAttributes("INDIR").Value(), Directory);
    ASSERT_EQ(msdos::ChangeDirectory("INDIR\\SUBDIR").Error(), 0);
    char current[64];
    ASSERT_EQ(msdos::GetCurrentDirectory(0, current).Error(), 0);
    EXPECT_EQ(std::string(current), "INDIR\\SUBDIR");
    ASSERT_EQ(msdos::MakeDirectory("NEW").Error(), 0);
    EXPECT_TRUE(IsDirectory(drive + "/REALDIR/SUBDIR/NEW"));
    EXPECT_EQ(msdos::RemoveDirectory("C:\\REALDIR\\SUBDIR").Error(), 16)
        << "the current directory, by its real name";
}

// 41h erases a link to a directory, never the directory: by its own name it is refused.
TEST_F(LinksInADrive, ErasingALinkToADirectoryLeavesTheDirectory) {
    Link("INDIR", "REALDIR");
    EXPECT_EQ(msdos::DeleteFile("REALDIR").Error(), 5);
    EXPECT_EQ(msdos::DeleteFile("REALDIR\\SUBDIR").Error(), 5);
    EXPECT_EQ(msdos::DeleteFile("INDIR\\SUBDIR").Error(), 5); // a directory below the link
    EXPECT_EQ(msdos::DeleteFile("INDIR").Error(), 0);
    EXPECT_EQ(LinkTarget(drive + "/INDIR"), "<no link>");
    EXPECT_TRUE(IsDirectory(drive + "/REALDIR/SUBDIR"));
    EXPECT_EQ(ReadFile(drive + "/REALDIR/FILE.TXT"), "inner");
}

// ".." goes back the way DOS came, through the link, not to the parent of the link's target.
TEST_F(LinksInADrive, DotDotGoesBackTheWayDosCame) {
    Link("DEEP", "REALDIR/SUBDIR");
    ASSERT_EQ(msdos::ChangeDirectory("DEEP").Error(), 0);
    ASSERT_EQ(Closed(msdos::CreateFile("..\\UP.TXT", 0), nullptr), 0);
    EXPECT_TRUE(Exists(drive + "/UP.TXT"));
    EXPECT_FALSE(Exists(drive + "/REALDIR/UP.TXT"));
    ASSERT_EQ(msdos::ChangeDirectory("..").Error(), 0);
    char current[64];
    ASSERT_EQ(msdos::GetCurrentDirectory(0, current).Error(), 0);
    EXPECT_EQ(std::string(current), "");
}

// A link to the drive's root is the root: it can be entered and read, and it has no entry whose
// attributes could be set.
TEST_F(LinksInADrive, ALinkToTheRootIsTheRoot) {
    Link("REALDIR/TOP", "..");
    EXPECT_EQ(msdos::GetAttributes("REALDIR\\TOP").Value(), Directory);
    EXPECT_EQ(msdos::SetAttributes("REALDIR\\TOP", Hidden).Error(), 5);
    ASSERT_EQ(Closed(msdos::CreateFile("REALDIR\\TOP\\X.TXT", 0), nullptr), 0);
    EXPECT_TRUE(Exists(drive + "/X.TXT"));
    EXPECT_EQ(msdos::OpenFile("REALDIR\\TOP\\REALDIR\\TOP\\REAL.TXT", msdos::kReadAccess).Error(), 0);
}

// Forty links on the way to a name are followed; one more is taken for a loop and blocked.
TEST_F(LinksInADrive, FortyLinksAreFollowedAndOneMoreIsBlocked) {
    Link("L40", "REAL.TXT");
    for (int i = 39; i >= 0; --i)
        Link("L" + std::to_string(i), ("L" + std::to_string(i + 1)).c_str());
    EXPECT_EQ(Closed(msdos::OpenFile("L1", msdos::kReadAccess), nullptr), 0) << "40 links";
    EXPECT_EQ(msdos::OpenFile("L0", msdos::kReadAccess).Error(), 5) << "41 links";
    EXPECT_EQ(msdos::DeleteFile("L0").Error(), 0);
    EXPECT_TRUE(Exists(drive + "/L1"));
}

// A hard link is the file itself: the host cannot tell it from the file's other names.
TEST_F(LinksInADrive, AHardLinkIsAnOrdinaryEntry) {
    ASSERT_EQ(link((outside + "/BESTAND.DAT").c_str(), (drive + "/HARD.DAT").c_str()), 0);
    EXPECT_EQ(Closed(msdos::OpenFile("HARD.DAT", msdos::kReadAccess), nullptr), 0);
    EXPECT_EQ(msdos::DeleteFile("HARD.DAT").Error(), 0);
    EXPECT_EQ(ReadFile(outside + "/BESTAND.DAT"), "outside") << "erasing one name leaves the file";
}

} // namespace
