// TESTBEST.COM under DOSBox, beside the Linux build.

#include "both_builds.h"

#include <regex>

using namespace dostest;

namespace {

Entry FileOf(const std::string& path, size_t size, unsigned attributes = 0) {
    Entry entry;
    entry.path = path;
    entry.content.assign(size, 'd');
    entry.attributes = attributes;
    return entry;
}

const std::regex stopMessage(R"(Runtime error (\d{3}) at ([0-9A-F]{4}):([0-9A-F]{4})\.)");

// The source line that addr2line gives for a stop location of a DOS program, as "file:line".
std::string SourceLineOf(const std::string& elf, const std::string& segment, const std::string& offset) {
    // -i: the line in the program itself comes last, after those of the functions inlined there.
    const std::string command = "addr2line -i -e " + Quote(elf) + " 0x" + segment + offset + " | tail -n 1";
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        while (fgets(buffer, sizeof buffer, pipe))
            out += buffer;
        pclose(pipe);
    }
    if (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out.substr(out.rfind('/') + 1);
}

} // namespace

TEST(TestbestandOnDos, CreatesTestDatAndFindsItEmptyOnTheSecondRun) {
    BothBuilds builds;
    Scenario scenario{Testbestand, {}, Keys().Enter()};
    BothRuns first = builds.Run(scenario);
    ASSERT_TRUE(first.dos.ran) << first.dos.failure;
    EXPECT_EQ(first.dos.screen.rows[0], "Nieuw bestand gemaakt") << first.dos.screen.Dump();
    EXPECT_EQ(first.dos.exitCode, 0);
    EXPECT_TRUE(SameOutcome(first));
    EXPECT_EQ(builds.Dos().ReadFromC("TEST.DAT"), std::optional<std::string>(""));

    BothRuns second = builds.Run(scenario);
    ASSERT_TRUE(second.dos.ran) << second.dos.failure;
    EXPECT_EQ(second.dos.screen.rows[0], "Bestand gevonden en geopend :TEST.DAT  = 0 bytes groot.")
        << second.dos.screen.Dump();
    EXPECT_EQ(second.dos.screen.cursorRow, 2);
    EXPECT_TRUE(SameOutcome(second));
}

TEST(TestbestandOnDos, ReportsTheSizeOfALargeFileInFull) {
    BothBuilds builds;
    BothRuns runs = builds.Run({Testbestand, {FileOf("TEST.DAT", 1048576)}, Keys().Enter()});
    ASSERT_TRUE(runs.dos.ran) << runs.dos.failure;
    EXPECT_EQ(runs.dos.screen.rows[0], "Bestand gevonden en geopend :TEST.DAT  = 1048576 bytes groot.")
        << runs.dos.screen.Dump();
    EXPECT_TRUE(SameOutcome(runs));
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
    EXPECT_TRUE(builds.Dos().ExistsOnC("TEST.DAT"));
}

// A directory named TEST.DAT is no file for the search, and the creation over it is refused.
TEST(TestbestandOnDos, StopsWithTheErrorOfTheCreationAndTheLocationOfItsCheck) {
    Entry directory;
    directory.path = "TEST.DAT";
    directory.directory = true;
    BothBuilds builds;
    BothRuns runs = builds.Run({Testbestand, {directory}, Keys().Enter()});
    ASSERT_TRUE(runs.dos.ran) << runs.dos.failure;
    std::smatch dos, linux;
    ASSERT_TRUE(std::regex_match(runs.dos.screen.rows[0], dos, stopMessage)) << runs.dos.screen.Dump();
    ASSERT_TRUE(std::regex_match(runs.linux.rows[0], linux, stopMessage)) << runs.linux.rows[0];
    EXPECT_EQ(dos[1], "005");
    EXPECT_EQ(dos[2], "0000") << "the tiny model's one segment";
    EXPECT_EQ(runs.dos.exitCode, 5);
    EXPECT_TRUE(SameOutcome(runs, {{0, 0, "the stop location is an address in each build's own image"}}));
    EXPECT_EQ(SourceLineOf(std::string(DOS_PROGRAM_DIR) + "/TESTBEST.COM.elf", dos[2], dos[3]),
              SourceLineOf(TESTBESTAND_PATH, linux[2], linux[3]));
}

TEST(TestbestandOnDos, TheStopMessageFollowsARedirectionOfStandardOutput) {
    Entry directory;
    directory.path = "TEST.DAT";
    directory.directory = true;
    BothBuilds builds;
    Scenario scenario{Testbestand, {directory}, Keys().Enter()};
    scenario.standardOutputFile = "OUT.TXT";
    BothRuns runs = builds.Run(scenario);
    ASSERT_TRUE(runs.dos.ran) << runs.dos.failure;
    EXPECT_EQ(runs.dos.exitCode, 5);
    EXPECT_EQ(runs.dos.screen.rows[0], "") << runs.dos.screen.Dump();
    const std::string redirected = builds.Dos().ReadFromD("OUT.TXT").value_or("(none)");
    EXPECT_TRUE(std::regex_match(redirected, std::regex(R"(Runtime error 005 at 0000:[0-9A-F]{4}\.\r\n)")))
        << redirected;
    EXPECT_TRUE(SameOutcome(runs));
    EXPECT_TRUE(std::regex_match(runs.linux.standardOutput, std::regex(R"(Runtime error 005 at [0-9A-F:]{9}\.\r\n)")))
        << runs.linux.standardOutput;
}

TEST(TestbestandOnDos, AReadOnlyTestDatIsOpenedByDosBox) {
    BothBuilds builds;
    BothRuns runs = builds.Run({Testbestand, {FileOf("TEST.DAT", 12, 0x01)}, Keys().Enter()});
    ASSERT_TRUE(runs.dos.ran) << runs.dos.failure;
    // MS-DOS refuses to open a read-only file for writing (error 5), as the Linux build does;
    // DOSBox 0.74 opens it on a FAT image.
    EXPECT_EQ(runs.dos.screen.rows[0], "Bestand gevonden en geopend :TEST.DAT  = 12 bytes groot.")
        << runs.dos.screen.Dump();
    EXPECT_EQ(runs.dos.exitCode, 0);
    EXPECT_TRUE(std::regex_match(runs.linux.rows[0], stopMessage)) << runs.linux.rows[0];
    EXPECT_EQ(runs.linux.exitCode, 5);
    EXPECT_TRUE(SameScreens(runs.linux.rows, runs.dos.screen.rows,
                            {{0, 1, "DOSBox 0.74 does not refuse opening a read-only file for writing on the image"}}));
    EXPECT_EQ(builds.Dos().ReadFromC("TEST.DAT"), std::optional<std::string>(std::string(12, 'd')));
}

// The line read with the echo through the BIOS: every case on both builds.
struct LineReadCase {
    const char* name;
    Keys keys;
};

void PrintTo(const LineReadCase& c, std::ostream* out) { *out << c.name; }

class LineReadOnDos : public testing::TestWithParam<LineReadCase> {};

TEST_P(LineReadOnDos, ShowsTheSameAsOnLinux) {
    Entry existing = FileOf("TEST.DAT", 3);
    BothBuilds builds;
    BothRuns runs = builds.Run({Testbestand, {existing}, GetParam().keys});
    ASSERT_TRUE(runs.dos.ran) << runs.dos.failure;
    EXPECT_EQ(runs.dos.exitCode, 0) << runs.dos.screen.Dump();
    EXPECT_EQ(runs.dos.keysLeft, 0);
    EXPECT_TRUE(SameOutcome(runs));
    for (size_t cell = 0; cell < runs.dos.screen.attributes.size(); ++cell)
        ASSERT_EQ(runs.dos.screen.attributes[cell], 0x07) << "cell " << cell;
}

std::string Letters(int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += char('a' + i % 26);
    return text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LineReadOnDos,
    testing::Values(LineReadCase{"TypedTextIsEchoed", Keys().Text("hallo wereld").Enter()},
                    LineReadCase{"KeepsAtMost126Characters", Keys().Text(Letters(127)).Enter()},
                    LineReadCase{"BackSpacesAndCtrlFBringTheLettersBack",
                                 Keys().Text("abc").Backspace().Backspace().Control('F').Enter()},
                    LineReadCase{"EscapeErasesTheLineAndCtrlFBringsItBack",
                                 Keys().Text("woord").Escape().Control('F').Enter()},
                    LineReadCase{"EscapeErasesTheLine", Keys().Text("woord").Escape().Enter()},
                    LineReadCase{"ErasingDoesNotClimbIntoTheWrappedRow",
                                 Keys().Text(Letters(85)).Backspace().Backspace().Backspace().Backspace().Backspace()
                                     .Backspace().Backspace().Backspace().Enter()},
                    LineReadCase{"ArrowTabAndCtrlZAreIgnored",
                                 Keys().Text("x").ArrowUp().Control('I').Control('Z').Text("y").Enter()},
                    LineReadCase{"CtrlDBringsBackOneCharacter",
                                 Keys().Text("abcd").Backspace().Backspace().Control('D').Enter()}),
    [](const testing::TestParamInfo<LineReadCase>& info) { return std::string(info.param.name); });
