// Host names in the trace: a name that holds a line end, a forged call's line and terminal control
// sequences reaches the trace escaped, whatever call names it. Each run traces in a child process of
// its own, so that the trace stays off in this one.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>

#include "dosdiensten/host/trace/trace.h"
#include "scratch_drive.h"

namespace {

class TraceNames : public ScratchDrive {
  protected:
    // The trace of what `calls` does, run in a child with DOSDIENSTEN_TRACE set.
    template <class Calls> std::string TraceOf(Calls calls) {
        const std::string file = traces_.path() + "/trace.txt";
        const pid_t child = fork();
        if (child == 0) {
            setenv("DOSDIENSTEN_TRACE", file.c_str(), 1);
            host::trace::OpenFromEnvironment();
            calls();
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        return ReadFile(file).value_or("");
    }

    ScratchDirectory traces_;
};

TEST_F(TraceNames, AHostNameCannotForgeALineOrReachATerminal) {
    const std::string evil = "evil\n3Eh    CloseHandle         handle 5   ok\x1b]0;owned\a\x1b[2J.txt";
    WriteFile(root + "/" + evil, "x");
    const std::string trace = TraceOf([] {
        SearchRecord record{};
        msdos::SetTransferArea(&record);
        if (!msdos::FindFirst("*.*", 0).Ok())
            _exit(1);
        char alias[13] = {};
        memcpy(alias, reinterpret_cast<const char*>(&record.Name), 12);
        (void)msdos::GetAttributes(alias);
        msdos::Result<uint16_t> opened = msdos::OpenFile(alias, msdos::kReadAccess);
        if (opened.Ok())
            (void)msdos::CloseHandle(opened.Value());
        (void)msdos::DeleteFile(alias);
    });
    ASSERT_NE(trace.find("41h"), std::string::npos) << trace;
    EXPECT_FALSE(Exists(root + "/" + evil)) << "erased by its alias";
    std::istringstream lines(trace);
    int closes = 0;
    for (std::string line; std::getline(lines, line);) {
        closes += line.rfind("3Eh", 0) == 0;
        for (unsigned char c : line)
            EXPECT_TRUE(c >= 0x20 && c != 0x7F) << "a control byte " << int(c) << " in: " << line;
    }
    EXPECT_EQ(closes, 1) << "only the program's own 3Eh\n" << trace;
    EXPECT_NE(trace.find("\"evil\\x0A3Eh    CloseHandle         handle 5   ok\\x1B]0;owned\\x07\\x1B[2J.txt\""),
              std::string::npos)
        << trace;
}

} // namespace
