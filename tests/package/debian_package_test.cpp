// The Debian package that `cpack -G DEB` makes, unpacked into a directory of its own, never
// installed: its files are those `cmake --install` puts into a prefix, under /usr, with the manual
// pages compressed; its control fields; its copyright; and its programs running from it.

#include "harness/terminal_session.h"
#include "support/files.h"

#include <gtest/gtest.h>
#include <stdio.h>

#include <filesystem>
#include <functional>
#include <set>
#include <sstream>
#include <string>

#ifndef PACKAGE_DEB_DIR
#error "PACKAGE_DEB_DIR names the directory the package is made and unpacked in"
#endif

namespace {

namespace fs = std::filesystem;

const std::string kRoot = std::string(PACKAGE_DEB_DIR) + "/root";
const std::string kPrefix = std::string(PACKAGE_TEST_DIR) + "/prefix";

std::set<std::string> FilesBelow(const std::string& directory) {
    std::set<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(directory))
        if (!entry.is_directory())
            files.insert(fs::relative(entry.path(), directory).string());
    return files;
}

std::string Output(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

// The value of a field of `dpkg-deb -I`'s output, blank when there is none.
std::string ControlField(const std::string& name) {
    std::istringstream control(
        testfiles::ReadFile(std::string(PACKAGE_DEB_DIR) + "/control.txt").value_or(""));
    for (std::string line; std::getline(control, line);)
        if (line.rfind(" " + name + ": ", 0) == 0)
            return line.substr(name.size() + 3);
    return "";
}

bool IsManPage(const std::string& path) {
    return path.rfind("share/man/man", 0) == 0;
}

TEST(DebianPackage, HoldsUnderUsrWhatCmakeInstallPutsIntoAPrefix) {
    std::set<std::string> expected;
    for (const std::string& file : FilesBelow(kPrefix))
        expected.insert("usr/" + file + (IsManPage(file) ? ".gz" : ""));
    EXPECT_EQ(FilesBelow(kRoot), expected);
}

TEST(DebianPackage, ItsManualPagesAreTheBuildsPagesCompressed) {
    for (const char* page :
         {"dirlijst.1", "schijfdemo.1", "testbestand.1", "dosdiensten.3", "dosdiensten.7"}) {
        const std::string name(page);
        const std::string packed =
            kRoot + "/usr/share/man/man" + name.substr(name.size() - 1) + "/" + name + ".gz";
        EXPECT_EQ(Output("gzip -dc '" + packed + "'"),
                  testfiles::ReadFile(std::string(MAN_PAGE_DIR) + "/" + name).value_or("(missing)"))
            << packed;
    }
}

TEST(DebianPackage, DependsOnlyOnTheRunTimeLibrariesAndRecommendsTheTools) {
    EXPECT_EQ(ControlField("Package"), "dosdiensten");
    EXPECT_EQ(ControlField("Version"), "1.0.0");
    std::string architecture = Output("dpkg --print-architecture");
    architecture.erase(architecture.find_last_not_of('\n') + 1);
    EXPECT_EQ(ControlField("Architecture"), architecture);
    // What dpkg-shlibdeps found in the programs: the C and C++ run-time libraries, with versions.
    const std::string depends = ControlField("Depends");
    EXPECT_NE(depends.find("libc6 (>= "), std::string::npos) << depends;
    std::istringstream each(depends);
    for (std::string dependency; std::getline(each, dependency, ',');)
        EXPECT_EQ(dependency.substr(dependency.find_first_not_of(' '), 3), "lib") << depends;
    EXPECT_EQ(ControlField("Recommends"), "g++, dosbox");
}

TEST(DebianPackage, ItsCopyrightHoldsTheMitLicence) {
    const std::string copyright =
        testfiles::ReadFile(kRoot + "/usr/share/doc/dosdiensten/copyright").value_or("");
    const std::string licence =
        testfiles::ReadFile(std::string(DOS_SOURCE_DIR) + "/LICENSE").value_or("(missing)");
    EXPECT_NE(copyright.find("Copyright (c) 2026 the dosdiensten authors"), std::string::npos) << copyright;
    EXPECT_NE(copyright.find(licence.substr(0, licence.find_last_not_of('\n') + 1)), std::string::npos)
        << copyright;
}

struct PackagedRun {
    const char* program;
    std::function<void(const testfiles::ScratchDirectory&)> prepare;
    bool waitsForEnter;
    int row; // of the screen when it waits for Enter, or else when it has ended
    const char* shows;
};

void PrintTo(const PackagedRun& run, std::ostream* out) {
    *out << run.program;
}

class PackagedProgram : public testing::TestWithParam<PackagedRun> {};

TEST_P(PackagedProgram, RunsFromTheUnpackedPackage) {
    const PackagedRun& run = GetParam();
    testfiles::ScratchDirectory drive;
    run.prepare(drive);
    e2e::RunOptions options;
    options.program = kRoot + "/usr/bin/" + run.program;
    options.workingDirectory = drive.path();
    e2e::TerminalSession session(options);
    ASSERT_TRUE(session.Started());
    if (run.waitsForEnter) {
        ASSERT_TRUE(session.WaitForInputWait());
        EXPECT_EQ(session.Row(run.row), run.shows);
        session.PressEnter();
        ASSERT_TRUE(session.WaitForExit());
    } else {
        ASSERT_TRUE(session.WaitForExit());
        EXPECT_EQ(session.Row(run.row), run.shows);
    }
    EXPECT_TRUE(session.ExitedWith(0));
}

INSTANTIATE_TEST_SUITE_P(
    Programs, PackagedProgram,
    testing::Values(PackagedRun{"dirlijst",
                                [](const testfiles::ScratchDirectory& drive) {
                                    testfiles::WriteFileOfSize(drive / "AUTOEXEC.BAT", 1234);
                                    testfiles::SetLocalModificationTime(drive / "AUTOEXEC.BAT", 1994, 3, 2,
                                                                        10, 27, 14);
                                },
                                false, 0, "AUTOEXEC.BAT         1234  02-03-1994  10:27:14"},
                    PackagedRun{"testbestand", [](const testfiles::ScratchDirectory&) {}, true, 0,
                                "Nieuw bestand gemaakt"},
                    PackagedRun{"schijfdemo", [](const testfiles::ScratchDirectory&) {}, true, 2,
                                "Er is een directory C:\\Test  gemaakt"}),
    [](const testing::TestParamInfo<PackagedRun>& info) { return std::string(info.param.program); });

} // namespace
