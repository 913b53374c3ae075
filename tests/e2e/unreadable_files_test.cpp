// dirlijst run by an ordinary user in a directory that holds files it may not read: each file shows,
// as `ls -l` shows it, wherever the unreadable one comes in the directory's order. The host refuses
// such a user the files' extended attributes (EACCES); the layer takes that as none stored.

#include "harness/programs.h"
#include "harness/terminal_session.h"
#include "support/files.h"

#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>
#include "support/test_names.h"

using namespace e2e;
using namespace testfiles;

namespace {

const char* const kSetpriv = "/usr/bin/setpriv";
const std::vector<std::string> kAsNobody = {"--reuid=nobody", "--regid=nogroup", "--clear-groups"};

// The names `ls -l` shows to nobody, in capitals (the files' names are 8.3 names in small letters).
std::vector<std::string> ListedByLs(const std::string& directory) {
    std::string command = std::string(kSetpriv);
    for (const std::string& argument : kAsNobody)
        command += " " + argument;
    command += " ls -l '" + directory + "'";
    std::vector<std::string> names;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return names;
    char line[512];
    while (fgets(line, sizeof line, pipe) != nullptr) {
        std::string text(line);
        if (text.rfind("total", 0) == 0)
            continue;
        text.erase(text.find_last_not_of('\n') + 1);
        std::string name = text.substr(text.rfind(' ') + 1);
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return toupper(c); });
        names.push_back(name);
    }
    pclose(pipe);
    std::sort(names.begin(), names.end());
    return names;
}

// The names in dirlijst's rows, sorted.
std::vector<std::string> ListedByDirlijst(const TerminalSession& session) {
    std::vector<std::string> names;
    for (const std::string& row : Rows(session)) {
        if (row.empty())
            continue;
        names.push_back(row.substr(0, row.find(' ')));
    }
    std::sort(names.begin(), names.end());
    return names;
}

struct Unreadable {
    const char* name;
    size_t inDirectoryOrder; // the place of the one file nobody may read
};

TEST_CASE_NAMES(Unreadable)

class DirlijstAsNobody : public testing::TestWithParam<Unreadable> {};

TEST_P(DirlijstAsNobody, ListsEveryFileThatLsLists) {
    if (geteuid() != 0)
        GTEST_SKIP() << "making a file of root's that nobody may read needs root";
    if (access(kSetpriv, X_OK) != 0)
        GTEST_SKIP() << "util-linux's setpriv is not installed";
    ScratchDirectory drive;
    ASSERT_EQ(chmod(drive.path().c_str(), 0755), 0);
    for (const char* name : {"een", "twee", "drie", "vier", "vijf", "zes", "zeven", "acht"})
        WriteFile(drive / (std::string(name) + ".txt"), name);
    const std::vector<std::string> order = EntriesInDirectoryOrder(drive.path());
    ASSERT_EQ(order.size(), 8u);
    // Root's, and only root may read it; none has a user.DOSATTRIB.
    ASSERT_EQ(chmod((drive / order[GetParam().inDirectoryOrder]).c_str(), 0600), 0);

    const std::vector<std::string> byLs = ListedByLs(drive.path());
    ASSERT_EQ(byLs.size(), 8u) << "ls -l as nobody";
    RunOptions options = ProgramIn(kSetpriv, drive.path());
    options.arguments = kAsNobody;
    options.arguments.push_back(DIRLIJST_PATH);
    TerminalSession session(options);
    ASSERT_TRUE(session.WaitForExit());
    EXPECT_TRUE(session.ExitedWith(0));
    EXPECT_EQ(ListedByDirlijst(session), byLs);
    EXPECT_TRUE(session.ModesAsAtStart());
}

INSTANTIATE_TEST_SUITE_P(Places, DirlijstAsNobody,
                         testing::Values(Unreadable{"FirstInDirectoryOrder", 0}, Unreadable{"Fourth", 3},
                                         Unreadable{"Last", 7}),
                         testnames::ByCaseName());

} // namespace
