// Searches and descriptors: a search that has ended holds none, as DOS keeps no handle for a search,
// so searches leave the descriptors to the program's files.

#include "harness/programs.h"
#include "harness/terminal_session.h"
#include "support/files.h"
#include "support/sanitizers.h"

#include <dirent.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace e2e;
using namespace testfiles;

namespace {

int RunWithLimit(const std::string& drive, const char* what, int limit) {
    RunOptions options;
    options.program = "/usr/bin/prlimit";
    options.arguments = {"--nofile=" + std::to_string(limit), DRIVE_PROGRAM_PATH};
    options.environment = {{"DOS_DRIVE_C", drive}, {"DRIVE", what}};
    TerminalSession session(options);
    if (!session.Started() || !session.WaitForExit())
        return -1;
    return session.ExitCode();
}

// The directories of the drive that the process holds open, its own included (open files, which a
// program may keep, are left out).
std::vector<std::string> HeldOnTheDrive(pid_t pid, const std::string& drive) {
    std::vector<std::string> held;
    const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
    for (const auto& entry : std::filesystem::directory_iterator(fds)) {
        char target[PATH_MAX];
        ssize_t length = readlink(entry.path().c_str(), target, sizeof target - 1);
        if (length <= 0)
            continue;
        const std::string path(target, static_cast<size_t>(length));
        struct stat status;
        if (stat(entry.path().c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
            continue;
        if (path == drive || path.compare(0, drive.size() + 1, drive + "/") == 0)
            held.push_back(path);
    }
    return held;
}

} // namespace

// The open that works alone at a limit of descriptors works there after 32 searches that each
// ended with error 18 (each found nothing); one that fails alone fails alike.
TEST(SearchDescriptors, AnOpenAfterEndedSearchesWorksWhereItWorksAlone) {
    if (access("/usr/bin/prlimit", X_OK) != 0)
        GTEST_SKIP() << "util-linux's prlimit is not installed";
    if (kSanitizerBuild)
        GTEST_SKIP() << "the sanitizers need descriptors of their own (UBSan's type check, the reports)";
    ScratchDirectory drive;
    WriteFile(drive / "A.TXT", "a");
    int worked = 0;
    for (int limit = 6; limit <= 39; ++limit) {
        SCOPED_TRACE("--nofile=" + std::to_string(limit));
        const int alone = RunWithLimit(drive.path(), "open", limit);
        ASSERT_TRUE(alone == 0 || alone == 4 || alone == 254) << alone;
        EXPECT_EQ(RunWithLimit(drive.path(), "searches", limit), alone);
        worked += alone == 0;
    }
    EXPECT_GT(worked, 20) << "the open alone worked at few limits";
}

// At its end schijfdemo's searches have all ended: while it waits for Enter, back at the root, it
// holds the drive's directory open once, as the drive, and nothing else of the drive: not the root
// it listed, nor C:\TEST, which it searched and then removed.
TEST(SearchDescriptors, SchijfdemoHoldsNoSearchDirectoryAtItsEnd) {
    ScratchDirectory scratch;
    const std::string drive = std::filesystem::canonical(scratch.path()).string();
    WriteFile(drive + "/EEN.TXT", "1");
    RunOptions options = ProgramIn(SCHIJFDEMO_PATH, drive);
    TerminalSession session(options);
    ASSERT_TRUE(session.Started());
    ASSERT_TRUE(session.WaitForInputWait());
    EXPECT_EQ(HeldOnTheDrive(session.Pid(), drive), std::vector<std::string>{drive});
    session.PressEnter();
    ASSERT_TRUE(session.WaitForExit());
    EXPECT_TRUE(session.ExitedWith(0));
}
