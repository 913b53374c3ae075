// The archive that `cpack -G ZIP` makes for students on any system, unpacked into a new folder: it
// holds the three .COM files, a dosbox.conf, LEESMIJ.TXT and the licence, nothing else; and DOSBox
// started in that folder with its own dosbox.conf runs all three programs there, as drive C:.

#include "dos_machine.h"
#include "support/files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>

#ifndef PACKAGE_ZIP_DIR
#error "PACKAGE_ZIP_DIR names the directory the archive is made and unpacked in"
#endif

namespace {

namespace fs = std::filesystem;

const std::string kUnpacked = std::string(PACKAGE_ZIP_DIR) + "/unpacked";

TEST(DosZip, HoldsTheProgramsTheirDosboxConfigurationTheReadMeAndTheLicenceOnly) {
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(kUnpacked))
        names.insert(fs::relative(entry.path(), kUnpacked).string());
    EXPECT_EQ(names, (std::set<std::string>{"DIRLIJST.COM", "LEESMIJ.TXT", "LICENSE.TXT", "SCHIJFDE.COM",
                                            "TESTBEST.COM", "dosbox.conf"}));
    for (const char* program : {"DIRLIJST.COM", "SCHIJFDE.COM", "TESTBEST.COM"})
        EXPECT_EQ(testfiles::ReadFile(kUnpacked + "/" + program),
                  testfiles::ReadFile(std::string(DOS_PROGRAM_DIR) + "/" + program))
            << program;
    EXPECT_LT(fs::file_size(std::string(PACKAGE_ZIP_DIR) + "/dosdiensten-dos.zip"), 32u * 1024);
    // Text for DOS and Notepad alike: every line ends in CR LF.
    for (const char* text : {"LEESMIJ.TXT", "LICENSE.TXT", "dosbox.conf"}) {
        const std::string content = testfiles::ReadFile(kUnpacked + "/" + text).value_or("");
        ASSERT_FALSE(content.empty()) << text;
        const auto lineFeeds = std::count(content.begin(), content.end(), '\n');
        size_t returns = 0;
        for (size_t at = content.find("\r\n"); at != std::string::npos; at = content.find("\r\n", at + 2))
            ++returns;
        EXPECT_EQ(returns, static_cast<size_t>(lineFeeds)) << text;
    }
    EXPECT_NE(testfiles::ReadFile(kUnpacked + "/dosbox.conf").value_or("").find("mount c .\r\n"),
              std::string::npos);
}

TEST(DosZip, RunsEachProgramUnderDosboxStartedInItsFolderWithItsOwnConfiguration) {
    testfiles::ScratchDirectory folder;
    for (const auto& entry : fs::directory_iterator(kUnpacked))
        fs::copy(entry.path(), folder / entry.path().filename().string());
    dostest::DosMachine machine;
    const std::vector<dostest::DosRun> runs =
        machine.RunInFolder(folder.path(), {{"C:\\DIRLIJST.COM", dostest::Keys()},
                                            {"C:\\SCHIJFDE.COM", dostest::Keys().Enter()},
                                            {"C:\\TESTBEST.COM", dostest::Keys().Enter()}});
    ASSERT_EQ(runs.size(), 3u);
    for (const dostest::DosRun& run : runs) {
        ASSERT_TRUE(run.ran) << run.failure;
        EXPECT_EQ(run.exitCode, 0) << run.screen.Dump();
    }

    // The folder's files, each on a line of its own with its size.
    const std::vector<std::string>& listed = runs[0].screen.rows;
    for (const char* program : {"DIRLIJST.COM", "SCHIJFDE.COM", "TESTBEST.COM"}) {
        const std::string size = std::to_string(fs::file_size(folder / program));
        EXPECT_TRUE(std::any_of(listed.begin(), listed.end(), [&](const std::string& row) {
            return row.rfind(program, 0) == 0 && row.find(" " + size + "  ") != std::string::npos;
        })) << program << " " << size << "\n"
            << runs[0].screen.Dump();
    }

    const std::vector<std::string>& demo = runs[1].screen.rows;
    EXPECT_NE(std::find(demo.begin(), demo.end(), "Er is een directory C:\\Test  gemaakt"), demo.end())
        << runs[1].screen.Dump();
    EXPECT_FALSE(testfiles::Exists(folder / "TEST")) << "schijfdemo removes its directory again";

    EXPECT_EQ(runs[2].screen.rows.at(0), "Nieuw bestand gemaakt") << runs[2].screen.Dump();
    EXPECT_TRUE(testfiles::Exists(folder / "TEST.DAT")) << "testbestand made it in the folder";
}

} // namespace
