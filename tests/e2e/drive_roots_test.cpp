// The drives' directories are opened before a program's first step: a host that cannot give a
// descriptor for one ends the run there, with the cause named and exit code 254, touching nothing.

#include "harness/programs.h"
#include "harness/terminal_session.h"
#include "support/files.h"

#include <regex>

using namespace e2e;
using namespace testfiles;

TEST(DriveRoots, TooFewDescriptorsForTheDrivesEndTheRunBeforeItStarts) {
    ScratchDirectory drives;
    RunOptions options;
    options.program = "/usr/bin/prlimit";
    options.arguments = {"--nofile=8", DIRLIJST_PATH};
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const std::string directory(1, letter);
        MakeDirectory(drives / directory);
        WriteFile(drives / (directory + "/" + directory + ".TXT"), "x");
        options.environment.emplace_back(std::string("DOS_DRIVE_") + letter, drives / directory);
    }
    const std::vector<std::string> before = TreeSnapshot(drives.path());
    TerminalSession session(options);
    ASSERT_TRUE(session.Started());
    ASSERT_TRUE(session.WaitForExit());
    EXPECT_TRUE(session.ExitedWith(254));
    EXPECT_TRUE(
        std::regex_match(session.Row(0), std::regex("dirlijst: drive [D-Z]: .*: Too many open files")))
        << session.Row(0);
    EXPECT_EQ(session.Row(1), "");
    EXPECT_EQ(TreeSnapshot(drives.path()), before);
}
