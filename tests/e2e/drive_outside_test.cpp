// Runs that must touch nothing outside their drive, checked twice: a tree outside the drive compared
// before and after, and every call naming a file that strace saw. A start directory without a path
// makes no drive at all (exit 254, before the first step); a drive directory removed during the run
// and replaced, by a link to elsewhere or by a new directory, leaves the drive not ready to the end.

#include "harness/file_calls.h"
#include "harness/programs.h"
#include "harness/terminal_session.h"
#include "support/files.h"

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace e2e;
using namespace testfiles;

namespace {

// A tree that a program which wrongly reached it could read and change: files, a directory, names
// a program of the tests asks for.
void MakeTree(const std::string& top) {
    MakeDirectory(top);
    MakeDirectory(top + "/SUB");
    MakeDirectory(top + "/SUB/LEEG");
    WriteFile(top + "/X.TXT", "x");
    WriteFile(top + "/SUB/Y.TXT", "y");
}

bool Below(const std::string& path, const std::string& directory) {
    return path.compare(0, directory.size(), directory) == 0 &&
           (path.size() == directory.size() || path[directory.size()] == '/');
}

std::string RealPath(const std::string& path) {
    return std::filesystem::canonical(path).string();
}

struct PathlessStart {
    const char* what;
    const char* program;
    bool relativeDrive; // DOS_DRIVE_C names the outside tree relative to the host's root
};

const PathlessStart kPathlessStarts[] = {
    {"dirlijst, C: the start directory", DIRLIJST_PATH, false},
    {"testbestand, C: relative to the start directory", TESTBESTAND_PATH, true},
};

} // namespace

// A program started in a directory that was removed: C: would have been the host's root, and a
// relative drive directory one below it. Now the run ends before its first step, exit 254, with the
// cause, and strace sees no file named after the start directory was asked for.
TEST(DriveOutside, AStartDirectoryWithoutAPathEndsTheRunAndTouchesNothing) {
    if (!CanTraceFileCalls())
        GTEST_SKIP() << "strace is not installed or may not trace here";
    for (const PathlessStart& start : kPathlessStarts) {
        SCOPED_TRACE(start.what);
        ScratchDirectory scratch;
        const std::string top = RealPath(scratch.path());
        MakeTree(top + "/outside");
        MakeDirectory(top + "/start");
        const std::vector<std::string> outsideBefore = TreeSnapshot(top + "/outside");
        const std::string log = top + "/strace.log";

        // The shell stands in the start directory, removes it and starts the program there.
        std::string command = "cd start && rmdir ../start && exec";
        for (const std::string& argument : StraceArguments(log))
            command += " '" + argument + "'";
        command += std::string(" '") + start.program + "' </dev/null";
        RunOptions options;
        options.program = "/bin/sh";
        options.arguments = {"-c", command};
        options.workingDirectory = top;
        if (start.relativeDrive)
            options.environment.emplace_back("DOS_DRIVE_C", top.substr(1) + "/outside");
        TerminalSession session(options);
        ASSERT_TRUE(session.Started());
        ASSERT_TRUE(session.WaitForExit());
        EXPECT_TRUE(session.ExitedWith(254));
        const std::string name = std::filesystem::path(start.program).filename();
        EXPECT_EQ(session.Row(0), name + ": the start directory: No such file or directory");

        EXPECT_EQ(TreeSnapshot(top + "/outside"), outsideBefore) << "the tree outside changed";
        const std::vector<FileCall> calls = ReadFileCalls(log);
        bool asked = false;
        for (const FileCall& call : calls) {
            if (call.name == "getcwd") {
                asked = true;
                continue;
            }
            for (const std::string& path : call.paths) {
                EXPECT_FALSE(path == "/" || path.rfind("//", 0) == 0 || Below(path, top) ||
                             path.find("outside") != std::string::npos || path.find("TEST.DAT") != std::string::npos)
                    << call.line;
            }
            EXPECT_FALSE(asked) << "a file named after the start directory was asked for: " << call.line;
        }
        EXPECT_TRUE(asked) << "no getcwd in the log";
    }
}

namespace {

struct Replacement {
    const char* what;
    bool link; // a link to the outside tree; else a new directory
};

const Replacement kReplacements[] = {
    {"a link to a directory outside", true},
    {"a directory made again", false},
};

} // namespace

// A program waits for Enter on drive C:, standing in C:\SUB; meanwhile C:'s directory is removed and
// something else put at its path. Every call after the key is "not ready" (152), by absolute and by
// relative names; neither the outside tree nor the new directory changes, and the drive's path is
// opened once only, at the start.
TEST(DriveOutside, ADriveReplacedDuringTheRunIsNotReadyAndNothingElseIsTouched) {
    if (!CanTraceFileCalls())
        GTEST_SKIP() << "strace is not installed or may not trace here";
    for (const Replacement& replacement : kReplacements) {
        SCOPED_TRACE(replacement.what);
        ScratchDirectory scratch;
        const std::string top = RealPath(scratch.path());
        const std::string drive = top + "/drive", outside = top + "/outside";
        MakeTree(drive);
        MakeTree(outside);
        const std::string log = top + "/strace.log";
        RunOptions options = UnderStrace(ProgramIn(DRIVE_PROGRAM_PATH, drive + "/SUB"), log);
        options.environment = {{"DOS_DRIVE_C", drive}, {"DRIVE", "after enter"}};
        TerminalSession session(options);
        ASSERT_TRUE(session.Started());
        // The row shows before the key wait; the calls come only after the key (strace stands
        // between the session and the program, so the wait itself cannot be watched).
        ASSERT_TRUE(session.WaitForRow(0, "Enter, dan alles op C:"));

        std::filesystem::remove_all(drive);
        if (replacement.link)
            ASSERT_EQ(symlink(outside.c_str(), drive.c_str()), 0);
        else
            MakeTree(drive);
        const std::vector<std::string> outsideBefore = TreeSnapshot(outside);
        const std::vector<std::string> madeAgainBefore = TreeSnapshot(drive);
        session.PressEnter();
        ASSERT_TRUE(session.WaitForExit());
        EXPECT_TRUE(session.ExitedWith(0));

        int rows = 0;
        for (int row = 2; row < 25 && session.Row(row) != "klaar"; ++row, ++rows) { // row 1: the Enter
            const std::string text = session.Row(row);
            EXPECT_TRUE(text.size() > 4 && text.compare(text.size() - 4, 4, " 152") == 0) << text;
        }
        EXPECT_GT(rows, 10);
        EXPECT_EQ(TreeSnapshot(outside), outsideBefore) << "the tree outside changed";
        EXPECT_EQ(TreeSnapshot(drive), madeAgainBefore) << "what stands at the drive's path changed";

        int drivePathOpens = 0;
        for (const FileCall& call : ReadFileCalls(log))
            for (const std::string& path : call.paths) {
                if (call.name == "getcwd")
                    continue; // the start directory, asked for once
                EXPECT_FALSE(Below(path, outside)) << call.line;
                drivePathOpens += call.name == "openat" && path == drive;
                EXPECT_FALSE(Below(path, drive) && path != drive) << "a path below the drive: " << call.line;
            }
        EXPECT_EQ(drivePathOpens, 1) << "the drive's directory is opened by its path once, at the start";
    }
}
