// A write that the host cuts short (a file-size limit, as a full disk would) is a short write for the
// program: schijfdemo stops with 101 after writing what fitted, it is not killed.

#include "harness/programs.h"
#include "harness/terminal_session.h"
#include "support/files.h"

#include <unistd.h>

using namespace e2e;
using namespace testfiles;

namespace {

TEST(FileSizeLimit, ShortWriteOfTheDataFileStopsWith101AndKeepsWhatWasWritten) {
    if (access("/usr/bin/prlimit", X_OK) != 0)
        GTEST_SKIP() << "prlimit (util-linux) is not installed";
    ScratchDirectory drive;
    RunOptions options = ProgramIn(SCHIJFDEMO_PATH, drive.path());
    options.arguments = {"--fsize=10", SCHIJFDEMO_PATH};
    options.program = "/usr/bin/prlimit";
    TerminalSession session(options);
    ASSERT_TRUE(session.WaitForExit());
    EXPECT_TRUE(session.ExitedWith(101)) << session.Describe();
    EXPECT_EQ(session.Row(2), "Er is een directory C:\\Test  gemaakt");
    std::optional<StopMessage> stop = ParseStopMessage(session.Row(3));
    ASSERT_TRUE(stop.has_value()) << session.Describe();
    EXPECT_EQ(stop->error, 101);
    EXPECT_EQ(ReadFile(drive / "TEST/BESTAND.DAT"), "Dit is tek");
}

} // namespace
