// The examples KOPIE, REGELS and PROEF built against an installed prefix alone, each run on both
// builds: in a pseudo-terminal on a drive directory and as a .COM under DOSBox, screens compared;
// and the program on the C++ freestanding headers the same way.

#include "both_builds.h"
#include "harness/terminal_session.h"
#include "support/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <regex>
#include <string>

#ifndef LINK_CHECKS_DIR
#error "LINK_CHECKS_DIR names the directory tests/package/link_checks is built in"
#endif
#ifndef PACKAGE_TEST_DIR
#error "PACKAGE_TEST_DIR names the directory the installed prefix and the examples are built in"
#endif

namespace {

using namespace dostest;

const std::string kExamples = std::string(PACKAGE_TEST_DIR) + "/example/";
const std::string kKopie = kExamples + "kopie", kRegels = kExamples + "regels", kProef = kExamples + "proef";

// Each test gets its own BothBuilds with the three .COM files added. A test then names the MS-DOS
// program by its file name and the Linux program by its full path.
class ExampleOnBothBuilds : public testing::Test {
  protected:
    void SetUp() override {
        for (const char* name : {"KOPIE.COM", "REGELS.COM", "PROEF.COM"})
            builds.Dos().AddProgram(kExamples + name);
    }
    BothBuilds builds;
};

// Bytes that show a shifted or dropped block: no two 4096-byte blocks alike.
std::string Pattern(size_t size) {
    std::string bytes(size, '\0');
    uint32_t x = 12345;
    for (char& c : bytes) {
        // x is unsigned, so it wraps at 2^32. The low bits of such a sequence repeat soon: the
        // lowest 8 come round every 256 steps, which would make all 4096-byte blocks alike. The
        // bits taken below, 23 to 30, repeat only after 2^24 steps or more.
        x = x * 1103515245 + 12345;
        c = static_cast<char>(x >> 23);
    }
    return bytes;
}

time_t ModificationTime(const std::string& path) {
    // Zeroed, so that a file stat cannot find gives 0. The time returned is in whole seconds.
    struct stat status {};
    stat(path.c_str(), &status);
    return status.st_mtime;
}

TEST_F(ExampleOnBothBuilds, KopieCopies100000BytesByteForByteAndKeepsTheStampOnLinux) {
    // 100000 is 24 blocks of 4096 bytes and a rest of 1696, so the content does not end on a
    // block's edge, and its size is more than 16 bits can count.
    const std::string content = Pattern(100000);
    // MS-DOS keeps seconds in steps of two, so the even 10 can pass through 5701h unchanged; an
    // odd second could not.
    Entry original = DatedFileEntry("A.TXT", 0, 1999, 5, 6, 7, 8, 10);
    original.content = content;
    Scenario scenario{Program{"KOPIE.COM", kKopie.c_str()}, {original}};
    scenario.arguments = {"A.TXT", "B.TXT"};
    BothRuns runs = builds.Run(scenario);
    ASSERT_TRUE(runs.dos.ran) << runs.dos.failure;
    EXPECT_EQ(runs.dos.screen.rows[0], "100000 bytes gekopieerd van A.TXT naar B.TXT") << runs.dos.screen.Dump();
    EXPECT_EQ(runs.dos.exitCode, 0);
    EXPECT_TRUE(SameOutcome(runs));

    // Compared with == inside EXPECT_TRUE, because EXPECT_EQ would print both long texts when they
    // differ.
    EXPECT_TRUE(builds.Dos().ReadFromC("B.TXT") == content) << "the copy under DOSBox differs";
    EXPECT_TRUE(testfiles::ReadFile(runs.hostDrive + "/B.TXT") == content) << "the copy on Linux differs";
    // DOSBox answers 5701h with success and keeps nothing, so the stamp is checked on Linux.
    EXPECT_EQ(ModificationTime(runs.hostDrive + "/B.TXT"), ModificationTime(runs.hostDrive + "/A.TXT"));
}

TEST_F(ExampleOnBothBuilds, KopieRefusesTooFewArgumentsAndACopyOntoItself) {
    // One argument and three lie on either side of the two that KOPIE takes. In the last row the
    // names differ in case alone, which MS-DOS ignores, so both mean one file.
    const struct {
        std::vector<std::string> arguments;
        const char* shown;
    } rows[] = {
        {{"A.TXT"}, "Gebruik: KOPIE BRON DOEL"},
        {{"A.TXT", "B.TXT", "C.TXT"}, "Gebruik: KOPIE BRON DOEL"},
        {{"A.TXT", "a.txt"}, "Een bestand kan niet op zichzelf gekopieerd worden."},
    };
    for (const auto& row : rows) {
        Scenario scenario{Program{"KOPIE.COM", kKopie.c_str()}, {FileEntry("A.TXT", "origineel")}};
        scenario.arguments = row.arguments;
        BothRuns runs = builds.Run(scenario);
        ASSERT_TRUE(runs.dos.ran) << runs.dos.failure;
        EXPECT_EQ(runs.dos.screen.rows[0], row.shown) << runs.dos.screen.Dump();
        EXPECT_EQ(runs.dos.exitCode, 1);
        EXPECT_TRUE(SameOutcome(runs));
        // Creating the target of a copy onto itself would empty the source, so its content must be
        // intact on both drives.
        EXPECT_EQ(builds.Dos().ReadFromC("A.TXT"), std::optional<std::string>("origineel"));
        EXPECT_EQ(testfiles::ReadFile(runs.hostDrive + "/A.TXT"), std::optional<std::string>("origineel"));
    }
}

TEST_F(ExampleOnBothBuilds, KopieOfAMissingFileStopsWithError2) {
    Scenario scenario{Program{"KOPIE.COM", kKopie.c_str()}, {}};
    scenario.arguments = {"WEG.TXT", "B.TXT"};
    BothRuns runs = builds.Run(scenario);
    ASSERT_TRUE(runs.dos.ran) << runs.dos.failure;
    EXPECT_EQ(runs.dos.exitCode, 2);
    EXPECT_EQ(runs.linux.exitCode, 2);
    // The missing source must be noticed before the target is created, or an empty B.TXT would
    // remain.
    EXPECT_FALSE(builds.Dos().ExistsOnC("B.TXT"));
}

TEST_F(ExampleOnBothBuilds, RegelsWritesTheLinesTypedForAndReadsThemBack) {
    BothRuns runs = builds.Run({Program{"REGELS.COM", kRegels.c_str()}, {}, Keys().Text("3").Enter()});
    ASSERT_TRUE(runs.dos.ran) << runs.dos.failure;
    EXPECT_EQ(runs.dos.screen.rows[0], "Hoeveel regels (1 tot 20)? 3") << runs.dos.screen.Dump();
    // Each line is 7 characters with CR LF after it, so three of them are 3 × 9 = 27 bytes, the
    // same on Linux.
    EXPECT_EQ(runs.dos.screen.rows[1], "REGELS.TXT: 27 bytes, teruggelezen:");
    EXPECT_EQ(runs.dos.screen.rows[2], "  Regel 1");
    EXPECT_EQ(runs.dos.screen.rows[4], "  Regel 3");
    EXPECT_EQ(runs.dos.exitCode, 0);
    EXPECT_TRUE(SameOutcome(runs));
    EXPECT_EQ(builds.Dos().ReadFromC("REGELS.TXT"), std::optional<std::string>("Regel 1\r\nRegel 2\r\nRegel 3\r\n"));
}

TEST_F(ExampleOnBothBuilds, RegelsTakesTheLineAsEditedAndRefusesWhatIsNoNumber) {
    // The two backspaces take the 99 away and leave only the 2, so the file has 2 × 9 = 18 bytes.
    // 21 is the first number past the range.
    const struct {
        const char* name;
        Keys keys;
        const char* second;
        int exitCode;
    } rows[] = {
        {"edited", Keys().Text("99").Backspace().Backspace().Text("2").Enter(), "REGELS.TXT: 18 bytes, teruggelezen:", 0},
        {"letters", Keys().Text("twee").Enter(), "Dat is geen getal van 1 tot 20.", 1},
        {"too many", Keys().Text("21").Enter(), "Dat is geen getal van 1 tot 20.", 1},
    };
    for (const auto& row : rows) {
        BothRuns runs = builds.Run({Program{"REGELS.COM", kRegels.c_str()}, {}, row.keys});
        ASSERT_TRUE(runs.dos.ran) << runs.dos.failure;
        EXPECT_EQ(runs.dos.screen.rows[1], row.second) << row.name << "\n" << runs.dos.screen.Dump();
        EXPECT_EQ(runs.dos.exitCode, row.exitCode) << row.name;
        EXPECT_TRUE(SameOutcome(runs)) << row.name;
    }
}

TEST_F(ExampleOnBothBuilds, ProefShowsTheSameApartFromClockVersionArgumentZeroAndDosBoxStamps) {
    Scenario scenario{Program{"PROEF.COM", kProef.c_str()}, {}, Keys().Text("21").Enter()};
    scenario.arguments = {"EEN", "TWEE"};
    scenario.environment = {{"PROEF", "JA"}};
    // Each entry gives a first row, a last row and the reason they may differ. Rows are counted
    // from 0, so argument 0 happens to stand on row 8. Rows 3 to 6 and 8 also have a check of
    // their own below, on at least one build.
    scenario.differences = {
        {2, 3, "time stamps: the Linux file is made now and keeps 5701h; DOSBox 0.74 gives the files it "
               "creates on an image a zero date and answers 5701h without keeping it"},
        {4, 6, "the date and time of each run's own clock, and the version: DOSBox's own (it answers "
               "5.00, as the Linux layer does)"},
        {8, 8, "argument 0: the program's host path on Linux, its DOS path under DOSBox"},
    };
    BothRuns runs = builds.Run(scenario);
    ASSERT_TRUE(runs.dos.ran) << runs.dos.failure;
    const std::vector<std::string>& linux = runs.linux.rows;
    // Rows up to 13 are indexed below without a bounds check, so a shorter screen has to end the
    // test here.
    ASSERT_GE(linux.size(), 14u);
    EXPECT_EQ(linux[0], "Vanaf record 3 gelezen: Record 3, Record 4");
    EXPECT_EQ(linux[1], "Lengte: 10 records, positie: record 5");
    EXPECT_EQ(linux[3], "Nieuw tijdstempel: 01-01-2000 12:00:00");
    EXPECT_EQ(linux[6], "MS-DOS versie 5.00");
    EXPECT_EQ(linux[7], "Argumenten: 2");
    EXPECT_EQ(linux[8], "  0: " + kProef);
    EXPECT_EQ(linux[9], "  1: EEN");
    EXPECT_EQ(linux[10], "  2: TWEE");
    EXPECT_EQ(linux[11], "PROEF in de omgeving: JA");
    EXPECT_EQ(linux[12], "Geef een getal: 21");
    EXPECT_EQ(linux[13], "Het dubbele is 42");
    // The .COM files run from D:, while the scenario's files lie on C:.
    EXPECT_EQ(runs.dos.screen.rows[8], "  0: D:\\PROEF.COM") << runs.dos.screen.Dump();
    // The clock's rows have their form on both: "Tijd: 18:31:02,45".
    const std::regex clock(R"(Tijd: [0-2][0-9]:[0-5][0-9]:[0-5][0-9],[0-9][0-9])");
    EXPECT_TRUE(std::regex_match(linux[5], clock)) << linux[5];
    EXPECT_TRUE(std::regex_match(runs.dos.screen.rows[5], clock)) << runs.dos.screen.rows[5];
    EXPECT_EQ(runs.dos.screen.rows[4].substr(0, 9), "Vandaag: ");
    EXPECT_EQ(runs.dos.exitCode, 0);
    EXPECT_TRUE(SameOutcome(runs, scenario.differences));

    // full-iso prints the fraction of the second too: its zeros show a stamp that was set, not the
    // moment of writing. The size is 10 records of 8 bytes, 80.
    const std::string listing =
        CommandOutput("ls -l --time-style=full-iso " + Quote(runs.hostDrive + "/PROEF.DAT"));
    EXPECT_NE(listing.find(" 80 2000-01-01 12:00:00.000000000 "), std::string::npos) << listing;
    // Records are counted from 0 and are 8 bytes long: record 3 begins at 3 × 8 = 24, and 16 bytes
    // take in records 3 and 4.
    EXPECT_EQ(builds.Dos().ReadFromC("PROEF.DAT")->substr(24, 16), "Record 3Record 4");
}

// Every new MS-DOS function of PROEF has its line in the trace, with the host call it became.
TEST(ProefTraced, ShowsEachCallWithWhatTheHostDid) {
    testfiles::ScratchDirectory drive;
    e2e::RunOptions options;
    options.program = kProef;
    options.arguments = {"EEN"};
    options.workingDirectory = drive.path();
    const std::string traceFile = drive / "trace.txt";
    options.environment = {{"DOSDIENSTEN_TRACE", traceFile}};
    e2e::TerminalSession session(options);
    ASSERT_TRUE(session.Started());
    ASSERT_TRUE(session.WaitForInputWait());
    session.Type("7\r");
    ASSERT_TRUE(session.WaitForExit());
    EXPECT_TRUE(session.ExitedWith(0));
    // Read only after the program has ended, so that the trace is complete.
    const std::string trace = testfiles::ReadFile(traceFile).value_or("");
    // Each text is sought on its own, so their order is not checked; one that spans two lines does
    // require the host call right below its MS-DOS call. 2821h is (2000 - 1980) × 512 + 1 × 32 +
    // 1, the date 01-01-2000, and 6000h is 12 × 2048, noon. Handle 5 is the first after the five
    // that MS-DOS opens for a program.
    for (const char* line : {
             "42h    MovePointer         handle 5, 24 from the start            position 24\n"
             "         lseek       ",
             "3Fh    ReadHandle          handle 5, 16 bytes                     16 bytes read\n"
             "         read        ",
             "42h    MovePointer         handle 5, 0 from the end               position 80\n",
             "5701h  SetFileTime         handle 5, 2821h 6000h = 01-01-2000 12:00:00",
             "         utimensat   ",
             "5700h  GetFileTime         handle 5                               2821h 6000h = 01-01-2000 12:00:00\n"
             "         fstatat     ",
             "2Ah    GetDate ",
             "2Ch    GetTime ",
             "30h    GetVersion                                                 5.0\n",
         })
        EXPECT_NE(trace.find(line), std::string::npos) << line << "\nnot in:\n" << trace;
}

// One .COM on <cstdint>, <cstddef>, <climits>, <limits>, <type_traits>, <new>, <utility> and <array>,
// linked with no undefined symbol (tests/package/link_checks/headers.cpp).
TEST(FreestandingHeaders, BuildAndRunAsOnLinux) {
    const std::string made = std::string(LINK_CHECKS_DIR) + "/";
    BothBuilds builds;
    builds.Dos().AddProgram(made + "HEADERS.COM");
    const std::string linux = made + "headers";
    BothRuns runs = builds.Run({Program{"HEADERS.COM", linux.c_str()}, {}});
    ASSERT_TRUE(runs.dos.ran) << runs.dos.failure;
    EXPECT_EQ(runs.dos.screen.rows[0], "std::array: 19") << runs.dos.screen.Dump();
    EXPECT_EQ(runs.dos.screen.rows[1], "std::exchange: 1");
    EXPECT_EQ(runs.dos.screen.rows[2], "placement new: 11");
    // The largest values of a signed 32-bit and an unsigned 16-bit type, on which both builds have
    // to agree.
    EXPECT_EQ(runs.dos.screen.rows[3], "std::numeric_limits: 2147483647 65535");
    EXPECT_EQ(runs.dos.exitCode, 0);
    EXPECT_TRUE(SameOutcome(runs));
}

// A read-only file opened with OpenAccessMode 0 and read: 2 whole records of 4 from its 10 bytes with
// the count; without it, the read past the end stops with 100 at the CheckIo after it.
TEST(ReadPastTheEnd, GivesTheRecordsReadWithACountAndStops100WithoutOne) {
    const std::string made = std::string(LINK_CHECKS_DIR) + "/";
    BothBuilds builds;
    builds.Dos().AddProgram(made + "VOORBIJ.COM");
    // A variable of its own keeps the pointer handed to Program valid for as long as the scenario
    // is used.
    const std::string linux = made + "voorbij";
    // The 0x01 makes the file read-only. Its ten bytes hold two records of 4, 01234567; the 2
    // bytes left over make no whole record.
    Scenario scenario{Program{"VOORBIJ.COM", linux.c_str()}, {FileEntry("ALLEEN.TXT", "0123456789", 0x01)}};
    scenario.differences = {{1, 1, "the stop location: an address in each build's own image"}};
    BothRuns runs = builds.Run(scenario);
    ASSERT_TRUE(runs.dos.ran) << runs.dos.failure;
    EXPECT_EQ(runs.dos.screen.rows[0], "Gelezen: 2 records: 01234567") << runs.dos.screen.Dump();
    // 22 characters take in the first digit of the address, 0 in the .COM. The Linux check below
    // takes 21 and so ends just before the address.
    EXPECT_EQ(runs.dos.screen.rows[1].substr(0, 22), "Runtime error 100 at 0");
    EXPECT_EQ(runs.dos.exitCode, 100);
    EXPECT_TRUE(SameOutcome(runs, scenario.differences));
    EXPECT_EQ(runs.linux.rows[1].substr(0, 21), "Runtime error 100 at ");
}

} // namespace
