// The Debian package that `cpack -G DEB` makes, unpacked into a directory of its own, never
// installed: its files are those `cmake --install` puts into a prefix, under /usr, with the manual
// pages compressed; its control fields; its copyright; what lintian says of it; its programs
// stripped, with their debug information in the -dbgsym package; and its programs running from it.

#include "harness/programs.h"
#include "harness/terminal_session.h"
#include "support/files.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/wait.h>

#include <filesystem>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include "support/test_names.h"

#ifndef PACKAGE_DEB_DIR
#error "PACKAGE_DEB_DIR names the directory the package is made and unpacked in"
#endif

namespace {

namespace fs = std::filesystem;

// The tests expect these trees to be there already: the package and its debug package unpacked
// side by side, and the prefix they are compared with under a directory of its own.
const std::string kRoot = std::string(PACKAGE_DEB_DIR) + "/root";
const std::string kDebugRoot = std::string(PACKAGE_DEB_DIR) + "/dbgsym";
const std::string kPrefix = std::string(PACKAGE_TEST_DIR) + "/prefix";

// Paths come out relative to the directory, so that the lists of two trees can be compared.
// Directories are left out, so an empty one goes unnoticed. A directory that does not exist makes
// the iterator throw, which fails the test instead of giving an empty set.
std::set<std::string> FilesBelow(const std::string& directory) {
    std::set<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(directory))
        if (!entry.is_directory())
            files.insert(fs::relative(entry.path(), directory).string());
    return files;
}

// A command's standard output, and its exit status in *status when asked.
std::string Output(const std::string& command, int* status = nullptr) {
    std::string out;
    // popen hands the command to the shell, so the callers' quotes and redirections work; standard
    // error is not read here.
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        // Bytes are appended by count, so unzipped data may hold zero bytes. The pipe is read to
        // its end before pclose, which waits for the command.
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out.append(buffer, n);
        const int ended = pclose(pipe);
        if (status)
            *status = WIFEXITED(ended) ? WEXITSTATUS(ended) : -1;
    } else if (status) {
        *status = -1;
    }
    return out;
}

// The value of a field of `dpkg-deb -I`'s output, blank when there is none.
std::string ControlField(const std::string& name) {
    std::istringstream control(
        testfiles::ReadFile(std::string(PACKAGE_DEB_DIR) + "/control.txt").value_or(""));
    // Each field is indented by one space; that space and the ": " after the name are the 3 added
    // to its length. For " Version: 1.0.0" the value starts at 7 + 3 = 10. Only the field's first
    // line is returned, not its continuation lines.
    for (std::string line; std::getline(control, line);)
        if (line.rfind(" " + name + ": ", 0) == 0)
            return line.substr(name.size() + 3);
    return "";
}

// The text stops before the section's digit, so man1, man3 and man7 all match.
bool IsManPage(const std::string& path) {
    return path.rfind("share/man/man", 0) == 0;
}

// Where a file of the prefix lies in the package: the manual pages gzipped, the pkg-config file in
// the multiarch directory.
std::string InPackage(const std::string& file) {
    if (IsManPage(file))
        return "usr/" + file + ".gz";
    // Only this one file changes its directory; any other below lib/ keeps its place under
    // usr/lib.
    if (file == "lib/pkgconfig/dosdiensten.pc")
        return "usr/lib/" MULTIARCH "/pkgconfig/dosdiensten.pc";
    return "usr/" + file;
}

// The web platform's files of the prefix: wasm32 code and the page's files, for the CMake package
// of a prefix and not in a package of this machine's architecture.
bool IsWebPlatform(const std::string& file) {
    return file.rfind("lib/dosdiensten/web/", 0) == 0 || file.rfind("share/dosdiensten/lab/", 0) == 0;
}

TEST(DebianPackage, HoldsUnderUsrWhatCmakeInstallPutsIntoAPrefixButTheWebPlatform) {
    // These two have no counterpart in the prefix. The sets are compared whole, so a file missing
    // from the package and one too many both fail, and a new file that only the package has must
    // be added here.
    std::set<std::string> expected = {"usr/share/doc/dosdiensten/changelog.gz",
                                      "usr/share/lintian/overrides/dosdiensten"};
    bool webPlatformInstalled = false;
    for (const std::string& file : FilesBelow(kPrefix)) {
        if (IsWebPlatform(file))
            webPlatformInstalled = true;
        else
            expected.insert(InPackage(file));
    }
    // Without this check a prefix that lacks the web platform would pass unnoticed, since its
    // files are left out of the comparison.
    EXPECT_EQ(webPlatformInstalled, WEB_PLATFORM_INSTALLED != 0) << "the web platform in the prefix";
    EXPECT_EQ(FilesBelow(kRoot), expected);
}

TEST(DebianPackage, LintianHasNothingToSayOfItOrItsDebugPackage) {
    const std::string deb = std::string(PACKAGE_DEB_DIR) + "/dosdiensten.deb";
    const std::string ddeb = std::string(PACKAGE_DEB_DIR) + "/dosdiensten-dbgsym.ddeb";
    const std::string messages = std::string(PACKAGE_DEB_DIR) + "/lintian-stderr.txt";
    int status = 0;
    // Lintian's standard error goes to a file, so what is said holds its findings alone. -I shows
    // those of the info level too, and --fail-on lets them fail the command. The status is needed
    // beside the empty output: a lintian that is not installed prints nothing here either, but the
    // shell ends with 127.
    const std::string said = Output("lintian -I --fail-on error,warning,info '" + deb + "' '" + ddeb + "' 2>'" +
                                        messages + "'",
                                    &status);
    EXPECT_EQ(said, "");
    EXPECT_EQ(status, 0) << testfiles::ReadFile(messages).value_or("");
}

TEST(DebianPackage, ItsChangelogIsDebiansForTheVersion) {
    const std::string changelog =
        Output("gzip -dc '" + kRoot + "/usr/share/doc/dosdiensten/changelog.gz'");
    EXPECT_EQ(changelog.rfind("dosdiensten (1.0.0) ", 0), 0u) << changelog;
    // An entry of a Debian changelog closes with a space, two dashes, the maintainer and two
    // spaces before the date.
    EXPECT_NE(changelog.find("\n -- " + ControlField("Maintainer") + "  "), std::string::npos) << changelog;
}

TEST(DebianPackage, PkgConfigFindsItsHeadersAndArchivesFromTheMultiarchDirectory) {
    // PKG_CONFIG_LIBDIR replaces the default directories and the empty PKG_CONFIG_PATH adds none,
    // so a copy installed on the machine cannot be found in place of the unpacked one.
    const std::string query = "PKG_CONFIG_PATH= PKG_CONFIG_LIBDIR='" + kRoot +
                              "/usr/lib/" MULTIARCH "/pkgconfig' pkg-config --variable=";
    std::string includes = Output(query + "includedir dosdiensten");
    std::string archives = Output(query + "libdir dosdiensten");
    // Drops the newline that ends the output. On empty output find_last_not_of gives npos, npos +
    // 1 wraps to 0, and the string stays empty.
    includes.erase(includes.find_last_not_of('\n') + 1);
    archives.erase(archives.find_last_not_of('\n') + 1);
    // The .pc file has to lead into the unpacked tree: a fixed /usr in it would point outside the
    // package under test.
    EXPECT_TRUE(fs::exists(includes + "/dosdiensten/files.h")) << includes;
    EXPECT_TRUE(fs::exists(archives + "/libdosdiensten.a")) << archives;
}

// The build id of an ELF file as readelf -n shows it, in hexadecimal; blank when it has none.
std::string BuildId(const std::string& file) {
    // LC_ALL=C keeps readelf's labels in English, whatever the user's language; the search below
    // depends on them.
    const std::string notes = Output("LC_ALL=C readelf -n '" + file + "'");
    const size_t at = notes.find("Build ID: ");
    return at == std::string::npos ? "" : notes.substr(at + 10, notes.find('\n', at) - at - 10);
}

TEST(DebianPackage, ItsProgramsAreStrippedAndTheirDebugFilesFoundByBuildId) {
    for (const char* program : {"dirlijst", "schijfdemo", "testbestand"}) {
        const std::string path = kRoot + "/usr/bin/" + program;
        const std::string sections = Output("LC_ALL=C readelf -S '" + path + "'");
        EXPECT_EQ(sections.find(".debug_"), std::string::npos) << program;
        EXPECT_EQ(sections.find(".comment"), std::string::npos) << program;
        const std::string id = BuildId(path);
        // The test must stop here on a blank id, because substr(2) below throws on a string
        // shorter than 2.
        ASSERT_GT(id.size(), 2u) << program << " has no build id";
        // The id's first two digits name the directory and the rest the file: ab12cd would give
        // ab/12cd.debug.
        const std::string debug = kDebugRoot + "/usr/lib/debug/.build-id/" + id.substr(0, 2) + "/" + id.substr(2) + ".debug";
        EXPECT_TRUE(fs::exists(debug)) << program << ": no " << debug;
        EXPECT_NE(Output("LC_ALL=C readelf -S '" + debug + "'").find(".debug_line"), std::string::npos) << debug;
    }
}

// What addr2line names once both packages are installed: the debug file that the build id names
// beside the packaged program, for the stop location of that program's own run.
TEST(DebianPackage, TheDebugFileNamesTheSourceLineOfAPackagedProgramsStop) {
    if (!e2e::HaveAddr2line())
        GTEST_SKIP() << "binutils' addr2line is not installed";
    testfiles::ScratchDirectory drive;
    testfiles::WriteFile(drive / "TEST.DAT", "");
    // Attribute 0x01 makes the file read-only, so the program's open is refused with error 5,
    // access denied, the exit status awaited below.
    ASSERT_TRUE(testfiles::SetDosAttributes(drive / "TEST.DAT", 0x01));
    const std::string program = kRoot + "/usr/bin/testbestand";
    e2e::RunOptions options;
    options.program = program;
    options.workingDirectory = drive.path();
    e2e::TerminalSession session(options);
    ASSERT_TRUE(session.WaitForExit());
    ASSERT_TRUE(session.ExitedWith(5));
    std::optional<e2e::StopMessage> stop = e2e::ParseStopMessage(session.Row(session.Cursor().row - 1));
    ASSERT_TRUE(stop) << "no stop message above the cursor";
    const std::string id = BuildId(program);
    const std::string debug = kDebugRoot + "/usr/lib/debug/.build-id/" + id.substr(0, 2) + "/" + id.substr(2) + ".debug";
    // The location comes from the stripped program and the line from the separate file, so both
    // must be of one build; the build id in the path ties them together.
    std::optional<e2e::SourceLine> source = e2e::SourceLineOf(debug.c_str(), stop->location);
    ASSERT_TRUE(source) << "addr2line names no line for " << std::hex << stop->location;
    // The call is looked up by its text, so lines added above it do not upset the test, but a
    // change to that text does. The stop is expected on the line below the call.
    const int step = e2e::LineContaining(source->file, "OpenFile(Bestand, 128);");
    EXPECT_NE(source->file.find("testbestand/testbestand.cpp"), std::string::npos) << source->file;
    EXPECT_EQ(source->line, step + 1) << source->file;
}

TEST(DebianPackage, ItsManualPagesAreTheBuildsPagesCompressed) {
    for (const char* page :
         {"dirlijst.1", "schijfdemo.1", "testbestand.1", "dosdiensten.3", "dosdiensten.7"}) {
        const std::string name(page);
        const std::string packed =
            kRoot + "/usr/share/man/man" + name.substr(name.size() - 1) + "/" + name + ".gz";
        // A page missing from the build reads as "(missing)", since two empty strings would be
        // equal if gzip had failed as well.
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
    // The list is split at its commas; after the blanks each name must begin with lib, so a
    // dependency on a tool fails.
    std::istringstream each(depends);
    for (std::string dependency; std::getline(each, dependency, ',');)
        EXPECT_EQ(dependency.substr(dependency.find_first_not_of(' '), 3), "lib") << depends;
    EXPECT_EQ(ControlField("Recommends"), "g++, dosbox");
}

TEST(DebianPackage, ItsCopyrightHoldsTheMitLicence) {
    const std::string copyright =
        testfiles::ReadFile(kRoot + "/usr/share/doc/dosdiensten/copyright").value_or("");
    // The fallback matters: an empty licence would be found in any text.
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

std::string CaseName(const PackagedRun& run) {
    std::ostringstream text;
    text << run.program;
    return text.str();
}
TEST_CASE_NAMES(PackagedRun)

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
    // A program that waits is looked at before Enter is pressed, as it may change the screen
    // afterwards; one that does not wait is looked at once it has ended.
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
                                    // The stamp is local time, and the listing shows it day first:
                                    // 2 March 1994 becomes 02-03-1994, beside the 1234 bytes
                                    // written above.
                                    testfiles::SetLocalModificationTime(drive / "AUTOEXEC.BAT", 1994, 3, 2,
                                                                        10, 27, 14);
                                },
                                false, 0, "AUTOEXEC.BAT         1234  02-03-1994  10:27:14"},
                    PackagedRun{"testbestand", [](const testfiles::ScratchDirectory&) {}, true, 0,
                                "Nieuw bestand gemaakt"},
                    PackagedRun{"schijfdemo", [](const testfiles::ScratchDirectory&) {}, true, 2,
                                "Er is een directory C:\\Test  gemaakt"}),
    testnames::ByCaseName());

} // namespace
