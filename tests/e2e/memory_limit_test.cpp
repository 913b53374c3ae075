// dirlijst over a directory of 100,000 entries under an address-space limit (prlimit --as) from 2 MiB
// to 64 MiB: no run aborts. Each one ends in one of the ways a run may end for want of memory: a
// whole listing; a listing that memory cut short, shown as dirlijst shows a failed search (error 8
// in the trace); the set-up failure before the first step (254 and the cause); or, below what the
// dynamic loader needs to map the C library, no run at all (the loader's 127 and its message).

#include "harness/programs.h"
#include "harness/terminal_session.h"
#include "support/files.h"
#include "support/sanitizers.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <regex>
#include <string>
#include <vector>

using namespace e2e;
using namespace testfiles;

namespace {

constexpr int kEntries = 100000;
constexpr int kListed = 100; // one in a thousand an ordinary file; the others hidden by a leading dot

// Made with one openat each: the hidden names need aliases, so the listing holds them all.
void MakeLargeDirectory(const std::string& path) {
    const int directory = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(directory, 0);
    for (int i = 0; i < kEntries; ++i) {
        char name[64];
        if (i % (kEntries / kListed) == 0)
            snprintf(name, sizeof name, "F%07d.DAT", i);
        else
            snprintf(name, sizeof name, ".verborgen bestand %d", i);
        const int file = openat(directory, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        ASSERT_GE(file, 0) << name;
        close(file);
    }
    close(directory);
}

bool IsListingLine(const std::string& row) {
    static const std::regex line("F[0-9]{7}\\.DAT +0  [0-9]{2}-[0-9]{2}-[0-9]{4}  [0-9]{2}:[0-9]{2}:[0-9]{2}");
    return std::regex_match(row, line);
}

enum class Ending { Listing, CutShort, SetUpFailure, NotLoaded };

TEST(MemoryLimit, EveryLimitFromTwoToSixtyFourMiBEndsAsARunMayEndForWantOfMemory) {
    if (access("/usr/bin/prlimit", X_OK) != 0)
        GTEST_SKIP() << "util-linux's prlimit is not installed";
    if (kSanitizerBuild)
        GTEST_SKIP() << "the sanitizers reserve terabytes of address space, which prlimit --as refuses";
    ScratchDirectory drive, traces;
    MakeLargeDirectory(drive.path());
    // KiB: finely where the loader, the run-time and the set-up begin to fit, then coarser.
    std::vector<int> limits;
    for (int limit = 2048; limit < 4096; limit += 64)
        limits.push_back(limit);
    for (int limit = 4096; limit <= 12288; limit += 512)
        limits.push_back(limit);
    for (int limit : {16384, 24576, 32768, 49152, 65536})
        limits.push_back(limit);

    int endings[4] = {};
    for (size_t i = 0; i < limits.size(); ++i) {
        for (bool traced : {false, true}) {
            if (traced && (limits[i] < 4096 || i % 2 != 0)) // traced where the listing can be made
                continue;
            const std::string limit = std::to_string(limits[i]) + " KiB" + (traced ? ", traced" : "");
            SCOPED_TRACE(limit);
            const std::string tracePath = traces / "trace";
            RunOptions options = ProgramIn("/usr/bin/prlimit", drive.path());
            options.arguments = {"--as=" + std::to_string(limits[i] * 1024), DIRLIJST_PATH};
            if (traced)
                options.environment = {{"DOSDIENSTEN_TRACE", tracePath}};
            TerminalSession session(options);
            ASSERT_TRUE(session.WaitForExit(std::chrono::milliseconds(60000)));
            ASSERT_NE(session.ExitCode(), -1) << "ended by a signal\n" << session.Describe();
            const std::string first = session.Row(0);
            const std::string message = first + session.Row(1) + session.Row(2); // wrapped at 80
            if (session.ExitCode() == 254) {
                EXPECT_EQ(first.rfind("dirlijst: ", 0), 0u) << first;
                EXPECT_NE(message.find("Cannot allocate memory"), std::string::npos) << message;
                EXPECT_TRUE(session.ModesAsAtStart());
                ++endings[static_cast<int>(Ending::SetUpFailure)];
                continue;
            }
            if (session.ExitCode() == 127) {
                EXPECT_TRUE(message.find("error while loading shared libraries") != std::string::npos ||
                            message.find("cannot allocate TLS") != std::string::npos)
                    << message;
                EXPECT_LT(limits[i], 4096) << "the loader needs a few MiB at most";
                ++endings[static_cast<int>(Ending::NotLoaded)];
                continue;
            }
            ASSERT_TRUE(session.ExitedWith(0)) << session.Describe();
            EXPECT_TRUE(session.ModesAsAtStart());
            const bool none = first == "Geen bestanden in directory.";
            EXPECT_TRUE(none || IsListingLine(first)) << first;
            // Every line the run wrote, those scrolled off the top too.
            int listed = 0;
            std::vector<std::string> written = session.screen().ScrolledOff();
            for (const std::string& row : Rows(session))
                written.push_back(row);
            for (const std::string& row : written) {
                EXPECT_TRUE(row.empty() || IsListingLine(row) || (none && row == first)) << row;
                listed += IsListingLine(row) ? 1 : 0;
            }
            EXPECT_EQ(none, listed == 0);
            EXPECT_LE(listed, kListed);
            if (traced) {
                // A listing cut short is error 8 at the search that met the shortage; a whole one
                // ends with 18.
                const std::string trace = ReadFile(tracePath).value_or("");
                const bool cutShort = trace.find("error 8 NotEnoughMemory") != std::string::npos;
                EXPECT_EQ(cutShort, listed < kListed);
                if (!cutShort)
                    EXPECT_NE(trace.find("error 18 NoMoreFiles"), std::string::npos);
            }
            ++endings[static_cast<int>(listed < kListed ? Ending::CutShort : Ending::Listing)];
        }
    }
    EXPECT_GT(endings[static_cast<int>(Ending::Listing)], 0) << "no limit let the listing through";
    EXPECT_GT(endings[static_cast<int>(Ending::CutShort)], 0) << "no limit cut the listing short";
}

} // namespace
