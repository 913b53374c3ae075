// DOS attributes of real host files: user.DOSATTRIB, the fallbacks, and 4300h/4301h.
#include <fcntl.h>
#include <grp.h>
#include <string.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <string>

#include "dosdiensten/host/disk/attributes.h"
#include "dosdiensten/host/disk/host_fd.h"
#include "dosdiensten/msdos.h"
#include "dosdiensten/search.h"
#include "scratch_drive.h"

namespace {

using Attributes = ScratchDrive;

std::string StoredText(const std::string& path) {
    return testfiles::DosAttributeText(path).value_or("<none>");
}

// The layer names an entry by its open directory and its name there.
struct InDirectory {
    explicit InDirectory(const std::string& path) {
        size_t slash = path.rfind('/');
        fd = host::OpenAt(AT_FDCWD, path.substr(0, slash).c_str(), O_PATH | O_DIRECTORY);
        name = path.substr(slash + 1);
    }
    host::HostFd fd;
    std::string name;
};

msdos::Result<uint8_t> ReadAt(const std::string& path) {
    InDirectory entry(path);
    return host::ReadDosAttributes(entry.fd.Get(), entry.name.c_str());
}

msdos::Status WriteAt(const std::string& path, uint8_t attributes) {
    InDirectory entry(path);
    return host::WriteDosAttributes(entry.fd.Get(), entry.name.c_str(), attributes);
}

constexpr uid_t kNobody = 65534;

// Runs the steps in a child process as an ordinary user, so that the host checks access as it does
// for one: as nobody when the test runs as root (the drive opened to others), else as the user it
// runs as. The steps give 0 when all went well, else the number of the step that failed, from 1.
template <class Steps> void RunAsAnOrdinaryUser(const std::string& drive, Steps steps) {
    const bool asRoot = geteuid() == 0;
    if (asRoot)
        ASSERT_EQ(chmod(drive.c_str(), 0755), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (asRoot && (setgroups(0, nullptr) != 0 || setresgid(kNobody, kNobody, kNobody) != 0 ||
                       setresuid(kNobody, kNobody, kNobody) != 0))
            _exit(100);
        _exit(steps());
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_NE(WEXITSTATUS(status), 100) << "could not become an ordinary user";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the step that failed, from 1";
}

TEST_F(Attributes, FallbacksWithoutTheExtendedAttribute) {
    MakeFile("plain.txt");
    MakeFile("locked.txt");
    MakeFile(".hidden");
    MakeDirectory("DIR");
    chmod(Path("locked.txt").c_str(), 0444); // read from the bits, so also when running as root
    EXPECT_EQ(ReadAt(Path("plain.txt")).Value(), 0x20);
    EXPECT_EQ(ReadAt(Path("locked.txt")).Value(), 0x21);
    EXPECT_EQ(ReadAt(Path(".hidden")).Value(), 0x22);
    EXPECT_EQ(ReadAt(Path("DIR")).Value(), 0x10);
}

// No attribute stored (ENODATA), a file system that keeps none (ENOTSUP, as /proc) and an attribute
// one may not read (EACCES: a file of another's that one may not read) all leave the fallbacks, so
// that 4300h and the search show the file as the host lists it, wherever it comes in the directory.
TEST_F(Attributes, OneThatMayNotBeReadIsNoneStored) {
    REQUIRE_EXTENDED_ATTRIBUTES();
    msdos::Result<uint8_t> keptByNone = ReadAt("/proc/self/comm");
    EXPECT_EQ(keptByNone.Error(), 0);
    EXPECT_EQ(keptByNone.Value(), Archive);

    const char* const names[] = {"EEN.TXT", "TWEE.TXT", "DRIE.TXT", "VIER.TXT"};
    for (const char* name : names)
        MakeFile(name);
    const bool asRoot = geteuid() == 0;
    // Root's files that others may not read, an ordinary user's own without their read bit; one of
    // them a read-only one.
    for (const char* name : {"EEN.TXT", "DRIE.TXT"})
        ASSERT_EQ(chmod(Path(name).c_str(), asRoot ? 0600 : 0200), 0);
    ASSERT_EQ(chmod(Path("VIER.TXT").c_str(), asRoot ? 0400 : 0000), 0);
    RunAsAnOrdinaryUser(root, [] {
        msdos::Result<uint16_t> unreadable = msdos::GetAttributes("EEN.TXT");
        if (!unreadable.Ok() || unreadable.Value() != Archive)
            return 1;
        msdos::Result<uint16_t> readOnly = msdos::GetAttributes("VIER.TXT");
        if (!readOnly.Ok() || readOnly.Value() != (ReadOnly | Archive))
            return 2;
        SearchRecord record{};
        int listed = 0;
        for (FindFirst("*.*", 0, record); LastDosError == 0; FindNextEntry(record))
            ++listed;
        if (LastDosError != 18 || listed != 4)
            return 3;
        return 0;
    });
}

TEST_F(Attributes, ReadsTheTextFormsOtherLayersWrite) {
    REQUIRE_EXTENDED_ATTRIBUTES();
    struct Case {
        const char* value;
        size_t length;
        uint8_t attributes;
    } cases[] = {
        {"0x22", 4, 0x22},                        // no terminating zero
        {"0x2\0", 4, 0x02},                       // with one
        {"0x21\0\x03\x00\x04\x00\x11", 10, 0x21}, // the text, then a binary record
        {"0X26", 4, 0x26},
        {"0xa1", 4, 0x21}, // bits beyond DOS's six are dropped
        // The whole number, however many digits; beyond 32 bits it is none stored.
        {"0x000000002", 11, 0x02},
        {"0x0000000000000000000000000000000000000023", 42, 0x23},
        {"0xffffffff", 10, 0x2F}, // Directory goes by the file's type
        {"0x100000000", 11, 0x20},
        {"0x100000002", 11, 0x20},
        {"0x1000000000000000000000000000000000000002", 42, 0x20},
    };
    MakeFile("file.txt");
    for (const Case& c : cases) {
        ASSERT_EQ(setxattr(Path("file.txt").c_str(), "user.DOSATTRIB", c.value, c.length, 0), 0);
        EXPECT_EQ(ReadAt(Path("file.txt")).Value(), c.attributes) << c.value;
    }
    ASSERT_EQ(setxattr(Path("file.txt").c_str(), "user.DOSATTRIB", "junk", 4, 0), 0);
    EXPECT_EQ(ReadAt(Path("file.txt")).Value(), 0x20); // not our form: the fallbacks
    // Longer than any form the layer knows, up to the most ext4 keeps in a file's own block: none
    // stored, whatever text it begins with.
    for (size_t length : {257, 300, 4000}) {
        std::string value = "0x22";
        value.append(length - value.size(), '\x01');
        ASSERT_EQ(setxattr(Path("file.txt").c_str(), "user.DOSATTRIB", value.data(), value.size(), 0), 0);
        msdos::Result<uint8_t> read = ReadAt(Path("file.txt"));
        ASSERT_TRUE(read.Ok()) << length << " bytes";
        EXPECT_EQ(read.Value(), 0x20) << length << " bytes";
        EXPECT_EQ(msdos::GetAttributes("file.txt").Value(), 0x20) << length << " bytes";
    }
}

// The search reads an entry's attributes relative to its open directory, by the kernel's getxattrat
// or, before 6.13, through the directory's entry in /proc/self/fd: both as a full path gives them.
TEST_F(Attributes, ReadRelativeToTheOpenDirectoryBothWays) {
    REQUIRE_EXTENDED_ATTRIBUTES();
    MakeFile("plain.txt");
    MakeFile("locked.txt");
    MakeFile(".hidden");
    MakeFile("stored.txt");
    MakeFile("record.txt");
    MakeFile("long.txt");
    MakeDirectory("DIR");
    chmod(Path("locked.txt").c_str(), 0444);
    ASSERT_TRUE(testfiles::SetDosAttributes(Path("stored.txt"), 0x27));
    std::string record = "0x23";
    record.append(120, '\x01'); // an older file server's binary record after the text
    ASSERT_EQ(setxattr(Path("record.txt").c_str(), "user.DOSATTRIB", record.data(), record.size(), 0), 0);
    record.append(300, '\x01'); // longer than any form the layer knows
    ASSERT_EQ(setxattr(Path("long.txt").c_str(), "user.DOSATTRIB", record.data(), record.size(), 0), 0);
    struct Case {
        const char* name;
        uint8_t attributes;
    } const cases[] = {
        {"plain.txt", 0x20},  {"locked.txt", 0x21}, {".hidden", 0x22},  {"DIR", 0x10},
        {"stored.txt", 0x27}, {"record.txt", 0x23}, {"long.txt", 0x20},
    };
    int directory = open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(directory, 0);
    for (bool throughProc : {false, true}) {
        host::UseProcPathsForAttributes(throughProc);
        for (const Case& c : cases) {
            struct stat status;
            ASSERT_EQ(stat(Path(c.name).c_str(), &status), 0);
            msdos::Result<uint8_t> read = host::ReadDosAttributes(directory, c.name, status.st_mode);
            EXPECT_EQ(read.Error(), 0) << c.name << (throughProc ? " through /proc" : "");
            EXPECT_EQ(read.Value(), c.attributes) << c.name << (throughProc ? " through /proc" : "");
        }
        EXPECT_EQ(host::ReadDosAttributes(directory, "gone.txt", S_IFREG | 0644).Error(), 2);
    }
    host::UseProcPathsForAttributes(false);
    close(directory);
}

TEST_F(Attributes, SetWritesTheTextFormAndKeepsTheWriteBitInStep) {
    REQUIRE_EXTENDED_ATTRIBUTES();
    MakeFile("DATA.TXT");
    ASSERT_EQ(msdos::SetAttributes("data.txt", Hidden).Error(), 0);
    EXPECT_EQ(StoredText(Path("DATA.TXT")), "0x2");
    msdos::Result<uint16_t> read = msdos::GetAttributes("C:\\DATA.TXT");
    EXPECT_EQ(read.Error(), 0);
    EXPECT_EQ(read.Value(), Hidden);

    ASSERT_EQ(msdos::SetAttributes("DATA.TXT", ReadOnly | Archive).Error(), 0);
    EXPECT_EQ(StoredText(Path("DATA.TXT")), "0x21");
    struct stat status;
    stat(Path("DATA.TXT").c_str(), &status);
    EXPECT_EQ(status.st_mode & S_IWUSR, 0u);
    ASSERT_EQ(msdos::SetAttributes("DATA.TXT", 0).Error(), 0);
    stat(Path("DATA.TXT").c_str(), &status);
    EXPECT_NE(status.st_mode & S_IWUSR, 0u);
}

// The host lets an owner other than root set a user attribute only on a file it may write, which a
// read-only file is not; the attributes of such a file must still change, ReadOnly included.
TEST_F(Attributes, AnOwnerWhoIsNotRootChangesTheAttributesOfAReadOnlyFile) {
    REQUIRE_EXTENDED_ATTRIBUTES();
    MakeFile("DATA.TXT");
    if (geteuid() == 0)
        ASSERT_EQ(chown(Path("DATA.TXT").c_str(), kNobody, kNobody), 0);
    ASSERT_NO_FATAL_FAILURE(RunAsAnOrdinaryUser(root, [] {
        const uint16_t steps[] = {ReadOnly | Archive, ReadOnly | Hidden, Archive};
        for (int step = 0; step < 3; ++step)
            if (msdos::SetAttributes("DATA.TXT", steps[step]).Error() != 0 ||
                msdos::GetAttributes("DATA.TXT").Value() != steps[step])
                return 1 + step;
        return 0;
    }));
    EXPECT_EQ(StoredText(Path("DATA.TXT")), "0x20");
    struct stat file;
    ASSERT_EQ(stat(Path("DATA.TXT").c_str(), &file), 0);
    EXPECT_NE(file.st_mode & S_IWUSR, 0u);
}

TEST_F(Attributes, SetOnADirectoryKeepsDirectory) {
    REQUIRE_EXTENDED_ATTRIBUTES();
    MakeDirectory("SUB");
    ASSERT_EQ(msdos::SetAttributes("SUB", Hidden).Error(), 0);
    EXPECT_EQ(StoredText(Path("SUB")), "0x12");
    EXPECT_EQ(msdos::GetAttributes("SUB").Value(), Hidden | Directory);
}

TEST_F(Attributes, Errors) {
    MakeFile("FILE.TXT");
    EXPECT_EQ(msdos::GetAttributes("NOSUCH.TXT").Error(), 2);
    EXPECT_EQ(msdos::GetAttributes("NOSUCH\\FILE.TXT").Error(), 3);
    EXPECT_EQ(msdos::SetAttributes("NOSUCH.TXT", 0).Error(), 2);
    EXPECT_EQ(msdos::SetAttributes("FILE.TXT", Directory).Error(), 5);
    EXPECT_EQ(msdos::SetAttributes("FILE.TXT", VolumeLabel).Error(), 5);
}

TEST_F(Attributes, AFileSystemThatCannotKeepThemRefusesWithFive) {
    // /proc keeps no user attributes; its files stand for one that cannot keep them.
    EXPECT_EQ(WriteAt("/proc/self/comm", Hidden).Error(), 5);
}

} // namespace

namespace {

TEST_F(Attributes, GetfattrReadsWhatSetAttributesWrote) {
    REQUIRE_EXTENDED_ATTRIBUTES();
    MakeFile("DATA.TXT");
    ASSERT_EQ(msdos::SetAttributes("DATA.TXT", Hidden | Archive).Error(), 0);
    std::string command = "getfattr --only-values -n user.DOSATTRIB '" + Path("DATA.TXT") + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char output[64] = {};
    size_t length = fread(output, 1, sizeof output - 1, pipe);
    int status = pclose(pipe);
    if (status != 0)
        GTEST_SKIP() << "getfattr is not there (the attr package)";
    EXPECT_EQ(std::string(output, length), "0x22"); // no terminating zero
}

} // namespace

namespace {

// Both ways of naming an entry by its directory: getxattrat and its kin, and the /proc paths of
// kernels without them.
class AttributeCalls : public ScratchDrive, public testing::WithParamInterface<bool> {
  protected:
    void SetUp() override {
        ScratchDrive::SetUp();
        host::UseProcPathsForAttributes(GetParam());
    }
    void TearDown() override {
        host::UseProcPathsForAttributes(false);
        ScratchDrive::TearDown();
    }
};

TEST_P(AttributeCalls, ReadAndWriteTheEntryItselfAndNeverThroughALinkAtTheName) {
    REQUIRE_EXTENDED_ATTRIBUTES();
    MakeFile("FILE.TXT");
    MakeDirectory("DIR");
    ASSERT_EQ(symlink("FILE.TXT", Path("LINK").c_str()), 0);
    host::HostFd directory = host::OpenAt(AT_FDCWD, root.c_str(), O_PATH | O_DIRECTORY);
    ASSERT_EQ(host::WriteDosAttributes(directory.Get(), "FILE.TXT", Hidden | Archive).Error(), 0);
    EXPECT_EQ(StoredText(Path("FILE.TXT")), "0x22");
    EXPECT_EQ(host::ReadDosAttributes(directory.Get(), "FILE.TXT").Value(), Hidden | Archive);

    const std::string record = std::string("0x21\0", 5) + std::string(200, '\x11'); // a binary record after
    ASSERT_EQ(setxattr(Path("FILE.TXT").c_str(), "user.DOSATTRIB", record.data(), record.size(), 0), 0);
    EXPECT_EQ(host::ReadDosAttributes(directory.Get(), "FILE.TXT").Value(), ReadOnly | Archive);

    EXPECT_EQ(host::WriteDosAttributes(directory.Get(), "LINK", Hidden).Error(), 5);
    EXPECT_EQ(host::ReadDosAttributes(directory.Get(), "LINK").Value(), 0)
        << "the link's own, not its target's";
    char kept[512];
    ssize_t length = getxattr(Path("FILE.TXT").c_str(), "user.DOSATTRIB", kept, sizeof kept);
    EXPECT_EQ(std::string(kept, length > 0 ? static_cast<size_t>(length) : 0), record)
        << "the target unchanged";

    host::HostFd itself = host::OpenAt(AT_FDCWD, Path("DIR").c_str(), O_PATH | O_DIRECTORY);
    ASSERT_EQ(host::WriteDosAttributes(itself.Get(), "", Hidden).Error(), 0);
    EXPECT_EQ(StoredText(Path("DIR")), "0x12");
    EXPECT_EQ(host::ReadDosAttributes(itself.Get(), "").Value(), Hidden | Directory);
}

INSTANTIATE_TEST_SUITE_P(Ways, AttributeCalls, testing::Bool(), [](const auto& info) {
    return std::string(info.param ? "ProcPaths" : "RelativeCalls");
});

} // namespace
