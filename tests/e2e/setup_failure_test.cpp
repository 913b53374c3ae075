// A layer that cannot open what it needs for itself (the terminal, its wake-up pipe) names it and
// ends with 254 before the program's first step: with too few descriptors a run is either seen on
// the terminal or not started, never run on a screen kept in memory. A run that starts may still find
// no descriptor for its search, which it then reports as an empty directory.

#include "harness/programs.h"
#include "harness/terminal_session.h"
#include "support/files.h"
#include "support/sanitizers.h"

#include <unistd.h>

using namespace e2e;
using namespace testfiles;

TEST(SetUpFailure, TooFewDescriptorsEndWith254OrTheRunIsSeen) {
    if (access("/usr/bin/prlimit", X_OK) != 0)
        GTEST_SKIP() << "util-linux's prlimit is not installed";
    if (kSanitizerBuild)
        GTEST_SKIP() << "the sanitizers need descriptors of their own for their reports";
    ScratchDirectory drive;
    WriteFile(drive / "EEN.TXT", "1");
    SetLocalModificationTime(drive / "EEN.TXT", 2001, 5, 6, 7, 8, 10);
    const std::string listed = "EEN.TXT                 1  06-05-2001  07:08:10";
    int failures = 0;
    for (int limit = 4; limit <= 32; ++limit) {
        SCOPED_TRACE("--nofile=" + std::to_string(limit));
        RunOptions options = ProgramIn(DIRLIJST_PATH, drive.path());
        options.program = "/usr/bin/prlimit";
        options.arguments = {"--nofile=" + std::to_string(limit), DIRLIJST_PATH};
        TerminalSession session(options);
        ASSERT_TRUE(session.WaitForExit());
        if (session.ExitCode() == 254) {
            EXPECT_EQ(session.Row(0).rfind("dirlijst: ", 0), 0u) << session.Row(0);
            EXPECT_NE(session.Row(0).find("Too many open files"), std::string::npos) << session.Row(0);
            EXPECT_TRUE(session.ModesAsAtStart());
            ++failures;
            continue;
        }
        EXPECT_TRUE(session.ExitedWith(0));
        EXPECT_GT(failures, 0) << "four descriptors are too few for the layer";
        if (session.Row(0) == listed)
            return;
        EXPECT_EQ(session.Row(0), "Geen bestanden in directory.");
    }
    FAIL() << "no limit up to 32 let the run start";
}
