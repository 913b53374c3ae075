// examples/kenmerk built against an installed prefix alone, as a new user builds a program of their
// own: with find_package and with pkg-config on Linux, in a pseudo-terminal, and as KENMERK.COM
// under DOSBox beside the Linux build.

#include "both_builds.h"
#include "harness/terminal_session.h"
#include "support/files.h"
#include "support/test_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#ifndef PACKAGE_TEST_DIR
#error "PACKAGE_TEST_DIR names the directory the installed prefix and the example are built in"
#endif

namespace {

const std::string kExampleByPackage = std::string(PACKAGE_TEST_DIR) + "/example/kenmerk";
const std::string kExampleByPkgConfig = std::string(PACKAGE_TEST_DIR) + "/example-pkg-config/kenmerk";
const std::string kExampleCom = std::string(PACKAGE_TEST_DIR) + "/example/KENMERK.COM";

// An example built one way: named after the way, so that no build directory's path is in its name.
struct BuiltExample {
    const char* name;
    std::string program;
};

TEST_CASE_NAMES(BuiltExample)

class InstalledExample : public testing::TestWithParam<BuiltExample> {};

TEST_P(InstalledExample, ListsEveryEntryWithItsAttributeLetters) {
    testfiles::ScratchDirectory drive;
    testfiles::WriteFile(drive / "AUTOEXEC.BAT", "x");
    testfiles::WriteFile(drive / "GEHEIM.TXT", "x");
    ASSERT_TRUE(testfiles::SetDosAttributes(drive / "GEHEIM.TXT", 0x23))
        << "no user extended attributes here";
    testfiles::MakeDirectory(drive / "SUB");

    e2e::RunOptions options;
    options.program = GetParam().program;
    options.workingDirectory = drive.path();
    e2e::TerminalSession session(options);
    ASSERT_TRUE(session.Started());
    ASSERT_TRUE(session.WaitForExit());
    EXPECT_TRUE(session.ExitedWith(0));

    // The entries come in the directory's order.
    std::vector<std::string> entries{session.Row(0), session.Row(1), session.Row(2)};
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<std::string>{"AUTOEXEC.BAT  -----A", "GEHEIM.TXT    RH---A",
                                                 "SUB           ----D-"}));
    EXPECT_EQ(session.Row(3), "Aantal namen: 3");
}

INSTANTIATE_TEST_SUITE_P(Builds, InstalledExample,
                         testing::Values(BuiltExample{"FindPackage", kExampleByPackage},
                                         BuiltExample{"PkgConfig", kExampleByPkgConfig}),
                         testnames::ByCaseName());

TEST(InstalledExampleOnDos, ShowsWhatTheLinuxBuildShows) {
    using namespace dostest;
    BothBuilds builds;
    builds.Dos().AddProgram(kExampleCom);
    Entry hidden;
    hidden.path = "GEHEIM.TXT";
    hidden.content = "x";
    hidden.attributes = 0x07; // ReadOnly, Hidden, SystemFile
    Scenario scenario{Program{"KENMERK.COM", kExampleByPackage.c_str()}, {hidden}};
    BothRuns runs = builds.Run(scenario);
    ASSERT_TRUE(runs.dos.ran) << runs.dos.failure;
    EXPECT_EQ(runs.dos.screen.rows[0], "GEHEIM.TXT    RHS--A") << runs.dos.screen.Dump();
    EXPECT_EQ(runs.dos.screen.rows[1], "Aantal namen: 1");
    EXPECT_EQ(runs.dos.exitCode, 0);
    EXPECT_TRUE(SameOutcome(runs));
}

} // namespace
