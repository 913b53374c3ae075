// The real-mode platform's own handlers under DOSBox: the divide error, the stack check, and every
// vector put back.

#include "dos_machine.h"
#include "support/test_names.h"

#include <gtest/gtest.h>

#include <stdio.h>

#include <algorithm>
#include <regex>
#include <vector>

using namespace dostest;

namespace {

// "file.cpp:N\n": the line of the statement in that file of tests/dos, as addr2line names it.
std::string LineOfStatement(const std::string& file, const std::string& statement) {
    const std::string source =
        testfiles::ReadFile(std::string(DOS_SOURCE_DIR) + "/tests/dos/" + file).value_or("");
    const size_t at = source.find(statement);
    if (at == std::string::npos)
        return "<" + statement + " is not in " + file + ">";
    return file + ":" + std::to_string(std::count(source.begin(), source.begin() + at, '\n') + 1) + "\n";
}

// A program that stops on a run-time error, and where the error's message must say it stopped: the
// program's ELF shows the instruction there (objdump) and the place in the source (addr2line).
struct RuntimeStop {
    const char* name;
    const char* program;
    int exitCode;
    std::vector<std::string> screen; // the top rows after the run
    const char* disassembler;        // objdump's options for the program's code
    const char* instruction;         // a pattern for the instruction at the stop
    const char* lineTable;           // addr2line's options
    const char* kept;                // the line of its answer compared
    std::string (*place)();          // what that line must be
};
TEST_CASE_NAMES(RuntimeStop)

const RuntimeStop kStops[] = {
    // The location is that of the division itself, not of the instruction after it.
    {"ADivisionByZeroStopsWith200AtTheFaultingInstruction",
     "STOPDIV.COM",
     200,
     {"Deling door nul"},
     "-d -M suffix",
     R"(\bi?div)",
     "-i",
     "tail -n 1",
     [] { return LineOfStatement("stopdiv.cpp", "Uitkomst = 1000 / Deler;"); }},
    // The check at a routine's entry stops an endless recursion before its frames reach the program's
    // data (the saved vectors lie there), at the check's call in the recursing routine.
    {"ARecursionWithoutEndStopsWith202AtTheRoutinesEntry",
     "STOPSTK.COM",
     202,
     {"Stapel vol", ""},
     "-d -m i8086",
     R"(call.*<mcount>)",
     "-f",
     "head -n 1",
     [] { return std::string("_Z6Diepert\n"); }},
};

class RuntimeErrorOnDos : public testing::TestWithParam<RuntimeStop> {};

TEST_P(RuntimeErrorOnDos, EndsTheRun) {
    const RuntimeStop& stop = GetParam();
    DosMachine machine;
    DosRun run = machine.Run({stop.program, Keys(), "OUT.TXT"});
    ASSERT_TRUE(run.ran) << run.failure;
    EXPECT_EQ(run.exitCode, stop.exitCode);
    EXPECT_EQ(std::vector<std::string>(run.screen.rows.begin(), run.screen.rows.begin() + stop.screen.size()),
              stop.screen)
        << run.screen.Dump();
    EXPECT_EQ(run.vectorsChanged, 0);
    const std::string message = machine.ReadFromD("OUT.TXT").value_or("");
    std::smatch parts;
    ASSERT_TRUE(std::regex_match(
        message, parts,
        std::regex("Runtime error " + std::to_string(stop.exitCode) + R"( at 0000:([0-9A-F]{4})\.\r\n)")))
        << message;
    const std::string elf = std::string(DOS_PROGRAM_DIR) + "/" + stop.program + ".elf";
    const std::string instruction =
        CommandOutput(std::string("objdump ") + stop.disassembler + " " + Quote(elf) + " --start-address=0x" +
                      parts[1].str() + " | grep -m1 -E '^ +[0-9a-f]+:'");
    EXPECT_TRUE(std::regex_search(instruction, std::regex(stop.instruction))) << instruction;
    const std::string place = CommandOutput(std::string("addr2line ") + stop.lineTable + " -e " + Quote(elf) +
                                            " 0x" + parts[1].str() + " | " + stop.kept);
    EXPECT_EQ(place.substr(place.rfind('/') + 1), stop.place()) << "the file without its folder";
}

INSTANTIATE_TEST_SUITE_P(Handlers, RuntimeErrorOnDos, testing::ValuesIn(kStops), testnames::ByCaseName());

} // namespace

// The handler of interrupt 24h never asks: the failing call returns 150 + the device code, whether
// DOS allows the answer "fail" or only "abort" (the handler then returns to the program itself), and
// FFFFh-style failure for a function below 39h; the next call is not affected. DOS's Ctrl-C inside a
// call ends the run with 255, no message, every vector put back.
TEST(HandlersOnDos, CriticalErrorsFailTheCallAndCtrlCInsideACallEndsWith255) {
    DosMachine machine;
    DosRun run = machine.Run({"CRITERR.COM", Keys()});
    ASSERT_TRUE(run.ran) << run.failure;
    const std::vector<std::string> expected{"F 152", "A 3", "N 150", "R 0", "S 65535", "A 3", "G 0"};
    EXPECT_EQ(std::vector<std::string>(run.screen.rows.begin(), run.screen.rows.begin() + 7), expected)
        << run.screen.Dump();
    EXPECT_EQ(run.screen.rows[7], "") << "the run ends at DOS's Ctrl-C";
    EXPECT_EQ(run.exitCode, 255);
    EXPECT_EQ(run.vectorsChanged, 0);
}
