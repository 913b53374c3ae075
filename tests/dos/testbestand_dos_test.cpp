// TESTBEST.COM under DOSBox, beside the Linux build.

#include "both_builds.h"

#include <algorithm>
#include <regex>
#include "support/test_names.h"

using namespace dostest;

namespace {

// Captures the error number, the segment and the offset, in that order. The pattern has no line
// ending, because it is matched against screen rows.
const std::regex stopMessage(R"(Runtime error (\d{3}) at ([0-9A-F]{4}):([0-9A-F]{4})\.)");

// The source line of the call that a stop location returns to (the address before it), as
// "file:line"; -i lists the lines of inlined functions first, the program's own last.
std::string SourceLineOf(const std::string& elf, const std::string& segment, const std::string& offset) {
    char address[16];
    // The two groups of four digits are joined into one number, not added as a shifted segment:
    // 0001 and 2345 give 0x12345, and less one 0x12344. The subtraction matters because the return
    // address itself may already belong to the next source line.
    snprintf(address, sizeof address, "0x%lx", std::stoul(segment + offset, nullptr, 16) - 1);
    const std::string command = "addr2line -i -e " + Quote(elf) + " " + address + " | tail -n 1";
    std::string out = CommandOutput(command);
    if (!out.empty() && out.back() == '\n')
        out.pop_back();
    // Drops the directories, so that paths from two builds compare equal. Without a slash rfind
    // gives npos, and npos + 1 is 0, which keeps the whole text.
    return out.substr(out.rfind('/') + 1);
}

// The number of the line after the first that holds the text, in testbestand.cpp.
int LineAfter(const std::string& text) {
    // A source file that cannot be read becomes empty text, so the search fails and the result is
    // -1.
    const std::string source =
        testfiles::ReadFile(std::string(DOS_SOURCE_DIR) + "/testbestand/testbestand.cpp").value_or("");
    const size_t at = source.find(text);
    return at == std::string::npos ? -1 : int(std::count(source.begin(), source.begin() + at, '\n')) + 2;
}

} // namespace

// Both runs use the same BothBuilds, so the second finds the TEST.DAT that the first one left on
// the drive.
TEST(TestbestandOnDos, CreatesTestDatAndFindsItEmptyOnTheSecondRun) {
    BothBuilds builds;
    Scenario scenario{Testbestand, {}, Keys().Enter()};
    BothRuns first = builds.Run(scenario);
    ASSERT_TRUE(first.dos.ran) << first.dos.failure;
    EXPECT_EQ(first.dos.screen.rows[0], "Nieuw bestand gemaakt") << first.dos.screen.Dump();
    EXPECT_EQ(first.dos.exitCode, 0);
    EXPECT_TRUE(SameOutcome(first));
    // The optional tells an empty file, which is expected, from a missing one.
    EXPECT_EQ(builds.Dos().ReadFromC("TEST.DAT"), std::optional<std::string>(""));

    BothRuns second = builds.Run(scenario);
    ASSERT_TRUE(second.dos.ran) << second.dos.failure;
    EXPECT_EQ(second.dos.screen.rows[0], "Bestand gevonden en geopend :TEST.DAT  = 0 bytes groot.")
        << second.dos.screen.Dump();
    // The message is on row 0 and the wait for Enter on row 1, so the cursor ends on row 2.
    EXPECT_EQ(second.dos.screen.cursorRow, 2);
    EXPECT_TRUE(SameOutcome(second));
}

TEST(TestbestandOnDos, ReportsTheSizeOfALargeFileInFull) {
    BothBuilds builds;
    // 1048576 is 16 times 65536, so a size cut to 16 bits would be shown as 0.
    BothRuns runs =
        builds.Run({Testbestand, {FileEntry("TEST.DAT", std::string(1048576, 'd'))}, Keys().Enter()});
    ASSERT_TRUE(runs.dos.ran) << runs.dos.failure;
    EXPECT_EQ(runs.dos.screen.rows[0], "Bestand gevonden en geopend :TEST.DAT  = 1048576 bytes groot.")
        << runs.dos.screen.Dump();
    EXPECT_TRUE(SameOutcome(runs));
    // The size afterwards shows that opening the file did not shorten it.
    EXPECT_EQ(builds.Dos().ReadFromC("TEST.DAT")->size(), 1048576u);
}

TEST(TestbestandOnDos, CtrlBreakDuringTheWaitShowsTheMarkAndEndsWith255) {
    BothBuilds builds;
    BothRuns runs = builds.Run({Testbestand, {}, Keys().Text("ab").Break()});
    ASSERT_TRUE(runs.dos.ran) << runs.dos.failure;
    EXPECT_EQ(runs.dos.screen.rows[1], "ab^C") << runs.dos.screen.Dump();
    EXPECT_EQ(runs.dos.screen.cursorRow, 2);
    EXPECT_EQ(runs.dos.exitCode, 255);
    // On the terminal the interrupt key comes after the typed keys have been read.
    EXPECT_TRUE(SameOutcome(runs));
    // The file is created before the wait, so the break does not prevent it.
    EXPECT_TRUE(builds.Dos().ExistsOnC("TEST.DAT"));
}

// A directory named TEST.DAT is no file for the search, and the creation over it is refused: by
// MS-DOS and the Linux build with error 5, by DOSBox 0.74 with error 2.
TEST(TestbestandOnDos, StopsWithTheErrorOfTheCreationAtTheLocationOfItsCheck) {
    BothBuilds builds;
    BothRuns runs = builds.Run({Testbestand, {DirectoryEntry("TEST.DAT")}, Keys().Enter()});
    ASSERT_TRUE(runs.dos.ran) << runs.dos.failure;
    std::smatch dos, linux;
    // Both matches are ASSERTs, because the captured groups are read in the checks that follow.
    ASSERT_TRUE(std::regex_match(runs.dos.screen.rows[0], dos, stopMessage)) << runs.dos.screen.Dump();
    ASSERT_TRUE(std::regex_match(runs.linux.rows[0], linux, stopMessage)) << runs.linux.rows[0];
    EXPECT_EQ(dos[1], "002");
    EXPECT_EQ(dos[2], "0000") << "the tiny model's one segment";
    // The exit code is the number in the stop message, on each build its own: 2 here and 5 on
    // Linux.
    EXPECT_EQ(runs.dos.exitCode, 2);
    EXPECT_EQ(linux[1], "005");
    EXPECT_EQ(runs.linux.exitCode, 5);
    // Only the screens are compared, as the exit codes are known to differ; row 0 is the one row
    // excused.
    EXPECT_TRUE(SameScreens(runs.linux.rows, runs.dos.screen.rows,
                            {{0, 0,
                              "DOSBox 0.74 refuses 3Ch over a directory with error 2, and the stop location "
                              "is an address in each build's own image"}}));
    // Both locations name the same line of the program: the check after CreateFile.
    const std::string line = SourceLineOf(std::string(DOS_PROGRAM_DIR) + "/TESTBEST.COM.elf", dos[2], dos[3]);
    EXPECT_EQ(line, SourceLineOf(TESTBESTAND_PATH, linux[2], linux[3]));
    // Ties the location to the line after the CreateFile call in the source. The comparison above
    // would also hold if both lookups gave the same wrong answer.
    EXPECT_EQ(line, "testbestand.cpp:" + std::to_string(LineAfter("CreateFile(Bestand, 128);")));
}

TEST(TestbestandOnDos, AReadOnlyTestDatIsOpenedByDosBox) {
    BothBuilds builds;
    // The last argument of FileEntry is the attribute byte, with the read-only bit set.
    BothRuns runs =
        builds.Run({Testbestand, {FileEntry("TEST.DAT", std::string(12, 'd'), 0x01)}, Keys().Enter()});
    ASSERT_TRUE(runs.dos.ran) << runs.dos.failure;
    // MS-DOS refuses to open a read-only file for writing (error 5), as the Linux build does;
    // DOSBox 0.74 opens it on a FAT image.
    EXPECT_EQ(runs.dos.screen.rows[0], "Bestand gevonden en geopend :TEST.DAT  = 12 bytes groot.")
        << runs.dos.screen.Dump();
    EXPECT_EQ(runs.dos.exitCode, 0);
    EXPECT_TRUE(std::regex_match(runs.linux.rows[0], stopMessage)) << runs.linux.rows[0];
    EXPECT_EQ(runs.linux.exitCode, 5);
    // Two rows are excused, since the builds part ways at the opening: DOSBox shows the size and
    // goes on to the wait, while Linux shows its stop message and ends.
    EXPECT_TRUE(SameScreens(
        runs.linux.rows, runs.dos.screen.rows,
        {{0, 1, "DOSBox 0.74 does not refuse opening a read-only file for writing on the image"}}));
    // Although DOSBox opened the file for writing, its twelve bytes must be unchanged.
    EXPECT_EQ(builds.Dos().ReadFromC("TEST.DAT"), std::optional<std::string>(std::string(12, 'd')));
}

// The line read with the echo through the BIOS: every case on both builds.
struct LineReadCase {
    // Becomes part of the test's name through testnames::ByCaseName.
    const char* name;
    Keys keys;
};

TEST_CASE_NAMES(LineReadCase)

class LineReadOnDos : public testing::TestWithParam<LineReadCase> {};

// The cases hold keys but no expected text: the Linux build's screen is what DOSBox is measured
// against. TEST.DAT exists in each case, so the program starts from the same state every time.
TEST_P(LineReadOnDos, ShowsTheSameAsOnLinux) {
    Entry existing = FileEntry("TEST.DAT", std::string(3, 'd'));
    BothBuilds builds;
    BothRuns runs = builds.Run({Testbestand, {existing}, GetParam().keys});
    ASSERT_TRUE(runs.dos.ran) << runs.dos.failure;
    EXPECT_EQ(runs.dos.exitCode, 0) << runs.dos.screen.Dump();
    // The program must have taken every key, those it ignores included.
    EXPECT_EQ(runs.dos.keysLeft, 0);
    EXPECT_TRUE(SameOutcome(runs));
    // The echo must not change the colour of any cell. ASSERT stops at the first wrong one instead
    // of reporting the rest of the screen.
    for (size_t cell = 0; cell < runs.dos.screen.attributes.size(); ++cell)
        ASSERT_EQ(runs.dos.screen.attributes[cell], 0x07) << "cell " << cell;
}

// Runs through a to z and starts again, so that a missing or shifted character can be seen:
// Letters(28) ends in "zab".
std::string Letters(int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += char('a' + i % 26);
    return text;
}

// Each case ends with Enter, as the test expects exit code 0. The numbers sit just past a limit:
// of 127 letters the last one is dropped, and 85 letters put five on the wrapped row, so that
// eight back spaces are three more than that row holds. The code page 437 case gives each key
// twice, as its byte and as the Unicode character for it.
INSTANTIATE_TEST_SUITE_P(
    Cases, LineReadOnDos,
    testing::Values(LineReadCase{"TypedTextIsEchoed", Keys().Text("hallo wereld").Enter()},
                    LineReadCase{"KeepsAtMost126Characters", Keys().Text(Letters(127)).Enter()},
                    LineReadCase{"BackSpacesAndCtrlFBringTheLettersBack",
                                 Keys().Text("abc").Backspace().Backspace().Control('F').Enter()},
                    LineReadCase{"EscapeErasesTheLineAndCtrlFBringsItBack",
                                 Keys().Text("woord").Escape().Control('F').Enter()},
                    LineReadCase{"EscapeErasesTheLine", Keys().Text("woord").Escape().Enter()},
                    LineReadCase{"ErasingDoesNotClimbIntoTheWrappedRow", Keys()
                                                                             .Text(Letters(85))
                                                                             .Backspace()
                                                                             .Backspace()
                                                                             .Backspace()
                                                                             .Backspace()
                                                                             .Backspace()
                                                                             .Backspace()
                                                                             .Backspace()
                                                                             .Backspace()
                                                                             .Enter()},
                    LineReadCase{"ArrowTabAndCtrlZAreIgnored",
                                 Keys().Text("x").ArrowUp().Control('I').Control('Z').Text("y").Enter()},
                    LineReadCase{"CtrlSAndCtrlAErase",
                                 Keys().Text("abc").Control('S').Text("d").Control('A').Text("e").Enter()},
                    LineReadCase{"CodePage437CharactersAreTyped",
                                 Keys().Cp437(0x82, "\u00e9").Cp437(0xE1, "\u00df").Enter()},
                    LineReadCase{"FunctionKeysAreIgnored", Keys().Text("f").FunctionKey(1).Text("g").Enter()},
                    LineReadCase{"CtrlDBringsBackOneCharacter",
                                 Keys().Text("abcd").Backspace().Backspace().Control('D').Enter()}),
    testnames::ByCaseName());
