// The real-mode platform's own handlers under DOSBox: the divide error, the stack check, and every
// vector put back.

#include "dos_machine.h"

#include <gtest/gtest.h>

#include <stdio.h>

#include <algorithm>
#include <regex>

using namespace dostest;

TEST(HandlersOnDos, ADivisionByZeroStopsWith200AtTheFaultingInstruction) {
    DosMachine machine;
    DosRun run = machine.Run({"STOPDIV.COM", Keys(), "OUT.TXT"});
    ASSERT_TRUE(run.ran) << run.failure;
    EXPECT_EQ(run.exitCode, 200);
    EXPECT_EQ(run.screen.rows[0], "Deling door nul") << run.screen.Dump();
    EXPECT_EQ(run.vectorsChanged, 0);
    const std::string message = machine.ReadFromD("OUT.TXT").value_or("");
    std::smatch parts;
    ASSERT_TRUE(
        std::regex_match(message, parts, std::regex(R"(Runtime error 200 at 0000:([0-9A-F]{4})\.\r\n)")))
        << message;
    const std::string elf = std::string(DOS_PROGRAM_DIR) + "/STOPDIV.COM.elf";
    // The location is that of the division itself, not of the instruction after it.
    const std::string instruction =
        CommandOutput("objdump -d -M suffix " + Quote(elf) + " --start-address=0x" + parts[1].str() +
                      " | grep -m1 -E '^ +[0-9a-f]+:'");
    EXPECT_TRUE(std::regex_search(instruction, std::regex(R"(\bi?div)"))) << instruction;
    const std::string line =
        CommandOutput("addr2line -i -e " + Quote(elf) + " 0x" + parts[1].str() + " | tail -n 1");
    const std::string source =
        testfiles::ReadFile(std::string(DOS_SOURCE_DIR) + "/tests/dos/stopdiv.cpp").value_or("");
    const size_t at = source.find("Uitkomst = 1000 / Deler;");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(line.substr(line.rfind('/') + 1),
              "stopdiv.cpp:" + std::to_string(std::count(source.begin(), source.begin() + at, '\n') + 1) +
                  "\n");
}

// The check at a routine's entry stops an endless recursion before its frames reach the program's
// data (the saved vectors lie there), at the check's call in the recursing routine.
TEST(HandlersOnDos, ARecursionWithoutEndStopsWith202AtTheRoutinesEntry) {
    DosMachine machine;
    DosRun run = machine.Run({"STOPSTK.COM", Keys(), "OUT.TXT"});
    ASSERT_TRUE(run.ran) << run.failure;
    EXPECT_EQ(run.exitCode, 202);
    EXPECT_EQ(run.screen.rows[0], "Stapel vol") << run.screen.Dump();
    EXPECT_EQ(run.screen.rows[1], "") << run.screen.Dump();
    EXPECT_EQ(run.vectorsChanged, 0);
    const std::string message = machine.ReadFromD("OUT.TXT").value_or("");
    std::smatch parts;
    ASSERT_TRUE(
        std::regex_match(message, parts, std::regex(R"(Runtime error 202 at 0000:([0-9A-F]{4})\.\r\n)")))
        << message;
    const std::string elf = std::string(DOS_PROGRAM_DIR) + "/STOPSTK.COM.elf";
    const std::string instruction =
        CommandOutput("objdump -d -m i8086 " + Quote(elf) + " --start-address=0x" + parts[1].str() +
                      " | grep -m1 -E '^ +[0-9a-f]+:'");
    EXPECT_TRUE(std::regex_search(instruction, std::regex(R"(call.*<mcount>)"))) << instruction;
    const std::string function =
        CommandOutput("addr2line -f -e " + Quote(elf) + " 0x" + parts[1].str() + " | head -n 1");
    EXPECT_EQ(function, "_Z6Diepert\n");
}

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
