// The trace's register lines against the real thing: KEYRUN.COM records the registers of every
// int 21h call SCHIJFDE.COM makes under DOSBox (option R), and the Linux build traced with
// DOSDIENSTEN_TRACE_REGISTERS=1 runs the same scenario. Each call's registers as given, and as they
// came back, are the same on both, written by the one line maker from the one description of the
// function's registers; apart from what the two platforms give differently, listed below.

#include "both_builds.h"
#include "dosdiensten/trace/call_lines.h"

#include <sstream>
#include "support/test_names.h"

using namespace dostest;

namespace {

constexpr size_t kRecordSize = 70;

struct RegisterLines {
    uint16_t function;
    std::string in, out;
};

uint16_t Word(const uint8_t* at) {
    return static_cast<uint16_t>(at[0] | at[1] << 8);
}

// The calls the Linux trace shows in registers: those described, but 06h and 4Ch, which it shows
// gathered and as the run's end.
bool ShownInRegisters(uint16_t function) {
    return msdos::Described(function) && function != msdos::kWriteCharacter && function != msdos::kTerminate;
}

std::vector<RegisterLines> DosCalls(const std::string& records) {
    std::vector<RegisterLines> calls;
    for (size_t at = 0; at + kRecordSize <= records.size(); at += kRecordSize) {
        const uint8_t* r = reinterpret_cast<const uint8_t*>(records.data()) + at;
        const uint16_t ax = Word(r);
        const uint8_t ah = static_cast<uint8_t>(ax >> 8);
        const uint16_t function = ah == 0x43 || ah == 0x57 ? ax : ah;
        if (!ShownInRegisters(function))
            continue;
        char dsdx[17] = {}, esdi[17] = {}, dssi[17] = {};
        memcpy(dsdx, r + 12, 16);
        memcpy(esdi, r + 28, 16);
        memcpy(dssi, r + 54, 16);
        msdos::CallRegisters in;
        in.ax = ax;
        in.bx = Word(r + 2);
        in.cx = Word(r + 4);
        in.dx = Word(r + 6);
        in.dsdx = dsdx;
        in.esdi = esdi;
        in.dssi = dssi;
        msdos::CallRegisters out = in;
        out.ax = Word(r + 44);
        out.bx = Word(r + 46);
        out.cx = Word(r + 48);
        out.dx = Word(r + 50);
        out.carry = (Word(r + 52) & 1) != 0;
        dostrace::TraceLine inLine, outLine;
        dostrace::PutRegistersIn(inLine, function, in);
        if (!dostrace::PutRegistersOut(outLine, function, out))
            outLine.Clear();
        calls.push_back({function, std::string(inLine.Data(), inLine.Size()),
                         std::string(outLine.Data(), outLine.Size())});
    }
    return calls;
}

std::vector<RegisterLines> LinuxCalls(const std::string& trace) {
    std::vector<RegisterLines> calls;
    std::istringstream lines(trace);
    uint16_t function = 0;
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && isxdigit(static_cast<unsigned char>(line[0])))
            function = static_cast<uint16_t>(std::stoul(line.substr(0, line.find('h')), nullptr, 16));
        else if (line.rfind("         in          ", 0) == 0)
            calls.push_back({function, line.substr(21), ""});
        else if (line.rfind("         out         ", 0) == 0 && !calls.empty())
            calls.back().out = line.substr(21);
    }
    return calls;
}

// What the platforms give differently, by function: the registers of the result that may differ.
struct Difference {
    uint16_t function;
    const char* reason;
};
const Difference kDifferences[] = {
    {msdos::kGetDriveFigures, "the drive figures are those of each build's own drive C:"},
    {msdos::kGetAttributes, "DOSBox 0.74 accepts 4301h without storing the attribute, so 4300h differs"},
};

const char* const kNotStored = "DOSBox 0.74 accepts 4301h without storing the attribute";

const char* DifferenceOf(uint16_t function) {
    for (const Difference& difference : kDifferences)
        if (difference.function == function)
            return difference.reason;
    return nullptr;
}

} // namespace

struct Case {
    const char* name;
    Program program;
    std::vector<Entry> drive;
};
TEST_CASE_NAMES(Case)

class RegistersOnDos : public testing::TestWithParam<Case> {};

TEST_P(RegistersOnDos, EachCallIsTheSameInRegistersOnBothBuilds) {
    BothBuilds builds;
    testfiles::ScratchDirectory traces;
    const std::string trace = traces / "trace.txt";
    Scenario scenario{GetParam().program, GetParam().drive, Keys().Enter()};
    scenario.environment = {{"DOSDIENSTEN_TRACE", trace}, {"DOSDIENSTEN_TRACE_REGISTERS", "1"}};
    scenario.dosOptions = "R";
    BothRuns runs = builds.Run(scenario);
    ASSERT_TRUE(runs.dos.ran) << runs.dos.failure;
    ASSERT_EQ(runs.linux.exitCode, 0);

    const std::vector<RegisterLines> dos = DosCalls(runs.dos.registers);
    const std::vector<RegisterLines> linux = LinuxCalls(testfiles::ReadFile(trace).value_or(""));
    ASSERT_GT(linux.size(), 2u);
    std::string both;
    for (size_t i = 0; i < std::max(dos.size(), linux.size()); ++i)
        both += "\n  " + (i < dos.size() ? dos[i].in + "  " + dos[i].out : std::string("-")) + "  |  " +
                (i < linux.size() ? linux[i].in + "  " + linux[i].out : std::string("-"));
    SCOPED_TRACE("DOSBox | Linux:" + both);
    size_t i = 0, j = 0;
    bool attributeSet = false;
    for (; i < dos.size() && j < linux.size(); ++i, ++j) {
        SCOPED_TRACE("call " + std::to_string(j));
        EXPECT_EQ(dos[i].function, linux[j].function);
        EXPECT_EQ(dos[i].in, linux[j].in);
        attributeSet = attributeSet || dos[i].function == msdos::kSetAttributes;
        if (attributeSet && dos[i].function == msdos::kFindFirst && dos[i].out != linux[j].out) {
            // DOSBox 0.74 accepts 4301h without storing the attribute: its search with mask 0 still
            // finds the file, and the program steps on (1Ah, 4Fh) where the Linux build's found none.
            EXPECT_EQ(dos[i].out, "CF=0") << kNotStored;
            attributeSet = false;
            if (i + 2 < dos.size() && dos[i + 1].function == msdos::kSetTransferArea &&
                dos[i + 2].function == msdos::kFindNext)
                i += 2;
            continue;
        }
        if (dos[i].function == msdos::kFindFirst && dos[i].out == "CF=1 AX=0012h" &&
            linux[j].out == "CF=1 AX=0002h" && dos[i].in.find('*') == std::string::npos)
            continue; // DOSBox 0.74 answers a search for one name that is not there with 18, this layer with 2
        if (const char* reason = DifferenceOf(dos[i].function))
            EXPECT_EQ(dos[i].out.substr(0, 4), linux[j].out.substr(0, 4)) << reason;
        else
            EXPECT_EQ(dos[i].out, linux[j].out);
    }
    EXPECT_EQ(i, dos.size());
    EXPECT_EQ(j, linux.size());
}

INSTANTIATE_TEST_SUITE_P(Programs, RegistersOnDos,
                         testing::Values(Case{"schijfdemo", Schijfdemo, {}},
                                         Case{"dirlijst", Dirlijst,
                                              {FileEntry("EEN.TXT", "1"), FileEntry("TWEE.TXT", "22")}},
                                         Case{"testbestand", Testbestand, {}},
                                         Case{"testbestand_there", Testbestand, {FileEntry("TEST.DAT", "123")}}),
                         testnames::ByCaseName());
