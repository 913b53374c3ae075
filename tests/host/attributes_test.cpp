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

TEST_F(Attributes, FallbacksWithoutTheExtendedAttribute) {
    MakeFile("plain.txt");
    MakeFile("locked.txt");
    MakeFile(".hidden");
    MakeDirectory("DIR");
    chmod(Path("locked.txt").c_str(), 0444); // read from the bits, so also when running as root
    EXPECT_EQ(ReadAt(Path("plain.txt")).value, 0x20);
    EXPECT_EQ(ReadAt(Path("locked.txt")).value, 0x21);
    EXPECT_EQ(ReadAt(Path(".hidden")).value, 0x22);
    EXPECT_EQ(ReadAt(Path("DIR")).value, 0x10);
}

// No attribute stored (ENODATA) and a file system that keeps none (ENOTSUP, as /proc) leave the
// fallbacks; one that is there but cannot be read is an error. An owner other than root may not
// read the attributes of a file it may not read: 4300h and the search fail there with 5.
TEST_F(Attributes, OneThatCannotBeReadIsAnErrorNotTheFallbacks) {
    REQUIRE_EXTENDED_ATTRIBUTES();
    msdos::Result<uint8_t> keptByNone = ReadAt("/proc/self/comm");
    EXPECT_EQ(keptByNone.error, 0);
    EXPECT_EQ(keptByNone.value, Archive);

    MakeFile("SECRET.TXT");
    const bool asRoot = geteuid() == 0;
    constexpr uid_t kNobody = 65534;
    if (asRoot)
        ASSERT_EQ(chmod(root.c_str(), 0755), 0);
    // Root's file that others may not read; an ordinary user's own without its read bit.
    ASSERT_EQ(chmod(Path("SECRET.TXT").c_str(), asRoot ? 0600 : 0200), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (asRoot && (setgroups(0, nullptr) != 0 || setresgid(kNobody, kNobody, kNobody) != 0 ||
                       setresuid(kNobody, kNobody, kNobody) != 0))
            _exit(100);
        if (msdos::GetAttributes("SECRET.TXT").error != 5)
            _exit(1);
        SearchRecord record{};
        FindFirst("*.*", 0, record);
        if (LastDosError != 5)
            _exit(2);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_NE(WEXITSTATUS(status), 100) << "could not become an ordinary user";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the step that failed, from 1";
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
    };
    MakeFile("file.txt");
    for (const Case& c : cases) {
        ASSERT_EQ(setxattr(Path("file.txt").c_str(), "user.DOSATTRIB", c.value, c.length, 0), 0);
        EXPECT_EQ(ReadAt(Path("file.txt")).value, c.attributes) << c.value;
    }
    ASSERT_EQ(setxattr(Path("file.txt").c_str(), "user.DOSATTRIB", "junk", 4, 0), 0);
    EXPECT_EQ(ReadAt(Path("file.txt")).value, 0x20); // not our form: the fallbacks
}

// The search reads an entry's attributes relative to its open directory, by the kernel's getxattrat
// or, before 6.13, through the directory's entry in /proc/self/fd: both as a full path gives them.
TEST_F(Attributes, ReadRelativeToTheOpenDirectoryBothWaysAsByPath) {
    REQUIRE_EXTENDED_ATTRIBUTES();
    MakeFile("plain.txt");
    MakeFile("locked.txt");
    MakeFile(".hidden");
    MakeFile("stored.txt");
    MakeFile("record.txt");
    MakeDirectory("DIR");
    chmod(Path("locked.txt").c_str(), 0444);
    ASSERT_TRUE(testfiles::SetDosAttributes(Path("stored.txt"), 0x27));
    std::string record = "0x23";
    record.append(300, '\x01'); // longer than the first read's buffer
    ASSERT_EQ(setxattr(Path("record.txt").c_str(), "user.DOSATTRIB", record.data(), record.size(), 0), 0);
    struct Case {
        const char* name;
        uint8_t attributes;
    } const cases[] = {
        {"plain.txt", 0x20}, {"locked.txt", 0x21}, {".hidden", 0x22},
        {"DIR", 0x10},       {"stored.txt", 0x27}, {"record.txt", 0x23},
    };
    int directory = open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(directory, 0);
    for (bool throughProc : {false, true}) {
        host::UseProcPathsForAttributes(throughProc);
        for (const Case& c : cases) {
            struct stat status;
            ASSERT_EQ(stat(Path(c.name).c_str(), &status), 0);
            msdos::Result<uint8_t> read = host::ReadDosAttributes(directory, c.name, status.st_mode);
            EXPECT_EQ(read.error, 0) << c.name << (throughProc ? " through /proc" : "");
            EXPECT_EQ(read.value, c.attributes) << c.name << (throughProc ? " through /proc" : "");
        }
        EXPECT_EQ(host::ReadDosAttributes(directory, "gone.txt", S_IFREG | 0644).error, 2);
    }
    host::UseProcPathsForAttributes(false);
    close(directory);
}

TEST_F(Attributes, SetWritesTheTextFormAndKeepsTheWriteBitInStep) {
    REQUIRE_EXTENDED_ATTRIBUTES();
    MakeFile("DATA.TXT");
    ASSERT_EQ(msdos::SetAttributes("data.txt", Hidden).error, 0);
    EXPECT_EQ(StoredText(Path("DATA.TXT")), "0x2");
    msdos::Result<uint16_t> read = msdos::GetAttributes("C:\\DATA.TXT");
    EXPECT_EQ(read.error, 0);
    EXPECT_EQ(read.value, Hidden);

    ASSERT_EQ(msdos::SetAttributes("DATA.TXT", ReadOnly | Archive).error, 0);
    EXPECT_EQ(StoredText(Path("DATA.TXT")), "0x21");
    struct stat status;
    stat(Path("DATA.TXT").c_str(), &status);
    EXPECT_EQ(status.st_mode & S_IWUSR, 0u);
    ASSERT_EQ(msdos::SetAttributes("DATA.TXT", 0).error, 0);
    stat(Path("DATA.TXT").c_str(), &status);
    EXPECT_NE(status.st_mode & S_IWUSR, 0u);
}

// The host lets an owner other than root set a user attribute only on a file it may write, which a
// read-only file is not; the attributes of such a file must still change, ReadOnly included.
TEST_F(Attributes, AnOwnerWhoIsNotRootChangesTheAttributesOfAReadOnlyFile) {
    REQUIRE_EXTENDED_ATTRIBUTES();
    MakeFile("DATA.TXT");
    const bool asRoot = geteuid() == 0;
    constexpr uid_t kNobody = 65534;
    if (asRoot) {
        ASSERT_EQ(chmod(root.c_str(), 0755), 0);
        ASSERT_EQ(chown(Path("DATA.TXT").c_str(), kNobody, kNobody), 0);
    }
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (asRoot && (setgroups(0, nullptr) != 0 || setresgid(kNobody, kNobody, kNobody) != 0 ||
                       setresuid(kNobody, kNobody, kNobody) != 0))
            _exit(100);
        const uint16_t steps[] = {ReadOnly | Archive, ReadOnly | Hidden, Archive};
        for (int step = 0; step < 3; ++step)
            if (msdos::SetAttributes("DATA.TXT", steps[step]).error != 0 ||
                msdos::GetAttributes("DATA.TXT").value != steps[step])
                _exit(1 + step);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_NE(WEXITSTATUS(status), 100) << "could not become an ordinary user";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the step that failed, from 1";
    EXPECT_EQ(StoredText(Path("DATA.TXT")), "0x20");
    struct stat file;
    ASSERT_EQ(stat(Path("DATA.TXT").c_str(), &file), 0);
    EXPECT_NE(file.st_mode & S_IWUSR, 0u);
}

TEST_F(Attributes, SetOnADirectoryKeepsDirectory) {
    REQUIRE_EXTENDED_ATTRIBUTES();
    MakeDirectory("SUB");
    ASSERT_EQ(msdos::SetAttributes("SUB", Hidden).error, 0);
    EXPECT_EQ(StoredText(Path("SUB")), "0x12");
    EXPECT_EQ(msdos::GetAttributes("SUB").value, Hidden | Directory);
}

TEST_F(Attributes, Errors) {
    MakeFile("FILE.TXT");
    EXPECT_EQ(msdos::GetAttributes("NOSUCH.TXT").error, 2);
    EXPECT_EQ(msdos::GetAttributes("NOSUCH\\FILE.TXT").error, 3);
    EXPECT_EQ(msdos::SetAttributes("NOSUCH.TXT", 0).error, 2);
    EXPECT_EQ(msdos::SetAttributes("FILE.TXT", Directory).error, 5);
    EXPECT_EQ(msdos::SetAttributes("FILE.TXT", VolumeLabel).error, 5);
}

TEST_F(Attributes, AFileSystemThatCannotKeepThemRefusesWithFive) {
    // /proc keeps no user attributes; its files stand for one that cannot keep them.
    EXPECT_EQ(WriteAt("/proc/self/comm", Hidden).error, 5);
}

} // namespace

namespace {

TEST_F(Attributes, GetfattrReadsWhatSetAttributesWrote) {
    REQUIRE_EXTENDED_ATTRIBUTES();
    MakeFile("DATA.TXT");
    ASSERT_EQ(msdos::SetAttributes("DATA.TXT", Hidden | Archive).error, 0);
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
    ASSERT_EQ(host::WriteDosAttributes(directory.Get(), "FILE.TXT", Hidden | Archive).error, 0);
    EXPECT_EQ(StoredText(Path("FILE.TXT")), "0x22");
    EXPECT_EQ(host::ReadDosAttributes(directory.Get(), "FILE.TXT").value, Hidden | Archive);

    const std::string record =
        std::string("0x21\0", 5) + std::string(300, '\x11'); // longer than a first read
    ASSERT_EQ(setxattr(Path("FILE.TXT").c_str(), "user.DOSATTRIB", record.data(), record.size(), 0), 0);
    EXPECT_EQ(host::ReadDosAttributes(directory.Get(), "FILE.TXT").value, ReadOnly | Archive);

    EXPECT_EQ(host::WriteDosAttributes(directory.Get(), "LINK", Hidden).error, 5);
    EXPECT_EQ(host::ReadDosAttributes(directory.Get(), "LINK").value, 0)
        << "the link's own, not its target's";
    char kept[512];
    ssize_t length = getxattr(Path("FILE.TXT").c_str(), "user.DOSATTRIB", kept, sizeof kept);
    EXPECT_EQ(std::string(kept, length > 0 ? static_cast<size_t>(length) : 0), record)
        << "the target unchanged";

    host::HostFd itself = host::OpenAt(AT_FDCWD, Path("DIR").c_str(), O_PATH | O_DIRECTORY);
    ASSERT_EQ(host::WriteDosAttributes(itself.Get(), "", Hidden).error, 0);
    EXPECT_EQ(StoredText(Path("DIR")), "0x12");
    EXPECT_EQ(host::ReadDosAttributes(itself.Get(), "").value, Hidden | Directory);
}

INSTANTIATE_TEST_SUITE_P(Ways, AttributeCalls, testing::Bool(), [](const auto& info) {
    return std::string(info.param ? "ProcPaths" : "RelativeCalls");
});

} // namespace
