// The console where no terminal can be opened: the screen in memory, keys from standard input, and
// the signals that stand in for Ctrl-Break, the operating system's Ctrl-C, the divide error and the
// stack check. Each run is a child process without a controlling terminal.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "dosdiensten/console.h"
#include "dosdiensten/program.h"

// StartRun, which stands beside StartServices and StartConsole, names the program's main sequence;
// these runs start the services themselves and have none to run.
void ProgramMain() {}

namespace {

struct ChildRun {
    int exitCode = -1;
    std::string standardOutput;
};

// Runs body in a child whose standard input is `input`, then closed; or, when a signal is given,
// kept open and the signal sent once the console has started (and most likely waits for a key).
template <class Body> ChildRun RunChild(const std::string& input, Body body, int signal = 0) {
    int in[2], out[2], ready[2];
    EXPECT_EQ(pipe(in), 0);
    EXPECT_EQ(pipe(out), 0);
    EXPECT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    if (child == 0) {
        setsid(); // no controlling terminal: /dev/tty cannot be opened
        dup2(in[0], STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        close(in[0]);
        close(in[1]);
        close(out[0]);
        close(out[1]);
        close(ready[0]);
        StartServices();
        StartConsole();
        (void)!write(ready[1], "", 1);
        close(ready[1]);
        body();
        EndProgram(0);
    }
    close(in[0]);
    close(out[1]);
    close(ready[1]);
    (void)!write(in[1], input.data(), input.size());
    if (signal != 0) {
        char byte;
        EXPECT_EQ(read(ready[0], &byte, 1), 1);
        usleep(50 * 1000);
        kill(child, signal);
    } else {
        close(in[1]);
    }
    ChildRun run;
    char bytes[256];
    for (ssize_t count; (count = read(out[0], bytes, sizeof bytes)) > 0;)
        run.standardOutput.append(bytes, static_cast<size_t>(count));
    int status = 0;
    waitpid(child, &status, 0);
    if (signal != 0)
        close(in[1]);
    close(out[0]);
    close(ready[0]);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
    return run;
}

TEST(ConsoleWithoutTerminal, ReadsLinesFromStandardInputAndTheEndActsAsEnter) {
    const ChildRun run = RunChild("eerste regel\n", [] {
        WriteText("Druk op Enter");
        EndLine();
        WaitForEnter();
        WaitForEnter(); // at the end of the input
        CheckIo();
        EndProgram(7);
    });
    EXPECT_EQ(run.exitCode, 7);
    EXPECT_EQ(run.standardOutput, ""); // the console's output never goes to standard output
}

TEST(ConsoleWithoutTerminal, AFailingCheckStopsWithTheMessageOnStandardOutput) {
    const ChildRun run = RunChild("", [] {
        WriteText("zichtbaar");
        EndLine();
        IoError = 2;
        CheckIo();
        EndProgram(0);
    });
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.standardOutput.starts_with("Runtime error 002 at ")) << run.standardOutput;
    EXPECT_TRUE(run.standardOutput.ends_with(".\r\n"));
    EXPECT_EQ(run.standardOutput.size(), std::string("Runtime error 002 at 0000:0000.\r\n").size());
}

TEST(ConsoleWithoutTerminal, TheLowEightBitsOfTheErrorNumber) {
    const ChildRun run = RunChild("", [] {
        IoError = 0x1FF;
        CheckIo();
    });
    EXPECT_EQ(run.exitCode, 255);
    EXPECT_TRUE(run.standardOutput.starts_with("Runtime error 255 at ")) << run.standardOutput;
}

TEST(ConsoleWithoutTerminal, ADivideErrorStopsWith200) {
    // Unchecked by UBSan in the sanitizer build: the division must reach the processor and its SIGFPE.
    const ChildRun run = RunChild("", [] [[gnu::no_sanitize("undefined")]] {
        volatile int zero = 0;
        volatile int quotient = 100 / zero; // (1 / x is compiled without a division)
        (void)quotient;
    });
    EXPECT_EQ(run.exitCode, 200);
    EXPECT_TRUE(run.standardOutput.starts_with("Runtime error 200 at ")) << run.standardOutput;
}

volatile bool deeper = true;

[[gnu::noinline]] int Recurse(int depth) {
    volatile char frame[256];
    frame[0] = static_cast<char>(depth);
    return deeper ? Recurse(depth + 1) + frame[0] : 0;
}

std::string FunctionAt(const std::string& stopMessage) {
    const size_t at = stopMessage.find(" at ");
    if (at == std::string::npos)
        return "";
    const std::string address = stopMessage.substr(at + 4, 4) + stopMessage.substr(at + 9, 4);
    std::string function;
    char program[4096] = {};
    if (readlink("/proc/self/exe", program, sizeof program - 1) < 0)
        return "";
    if (FILE* pipe = popen(("addr2line -f -e '" + std::string(program) + "' 0x" + address).c_str(), "r")) {
        char line[256];
        if (fgets(line, sizeof line, pipe))
            function = line;
        pclose(pipe);
    }
    return function;
}

TEST(ConsoleWithoutTerminal, AStackOverflowStopsWith202AtTheFaultingInstruction) {
    // A limit the recursion meets soon, also where the shell sets none.
    struct rlimit before {};
    ASSERT_EQ(getrlimit(RLIMIT_STACK, &before), 0);
    struct rlimit limited = before;
    if (limited.rlim_cur == RLIM_INFINITY || limited.rlim_cur > (64u << 20))
        limited.rlim_cur = 8u << 20;
    ASSERT_EQ(setrlimit(RLIMIT_STACK, &limited), 0);
    const ChildRun run = RunChild("", [] {
        WriteText("zichtbaar");
        EndLine();
        Recurse(0);
    });
    setrlimit(RLIMIT_STACK, &before);
    EXPECT_EQ(run.exitCode, 202);
    EXPECT_TRUE(run.standardOutput.starts_with("Runtime error 202 at ")) << run.standardOutput;
    EXPECT_TRUE(run.standardOutput.ends_with(".\r\n"));
    EXPECT_TRUE(FunctionAt(run.standardOutput).starts_with("_ZN12_GLOBAL__N_17RecurseEi"))
        << run.standardOutput;
}

TEST(ConsoleWithoutTerminal, AnOrdinarySegmentationFaultStillEndsTheProcessBySignal) {
    // Unchecked by UBSan in the sanitizer build: the store must reach the processor and its SIGSEGV.
    const ChildRun run = RunChild("", [] [[gnu::no_sanitize("undefined")]] {
        volatile int* volatile nowhere = nullptr;
        *nowhere = 1;
    });
    EXPECT_EQ(run.exitCode, 1000 + SIGSEGV);
    EXPECT_EQ(run.standardOutput, "");
}

TEST(ConsoleWithoutTerminal, InterruptDuringTheWaitIsCtrlBreak) {
    const ChildRun run = RunChild(
        "", [] { WaitForEnter(); }, SIGINT);
    EXPECT_EQ(run.exitCode, 255);
    EXPECT_EQ(run.standardOutput, "");
}

TEST(ConsoleWithoutTerminal, TerminationAndHangUpDuringTheWaitEndWith255) {
    for (int signal : {SIGTERM, SIGHUP}) {
        const ChildRun run = RunChild(
            "", [] { WaitForEnter(); }, signal);
        EXPECT_EQ(run.exitCode, 255) << strsignal(signal);
        EXPECT_EQ(run.standardOutput, "");
    }
}

TEST(ConsoleWithoutTerminal, ABreakWhileNoInputOrOutputTakesEffectAtTheNextLine) {
    const ChildRun run = RunChild("", [] {
        raise(SIGINT);
        if (!BreakPending)
            EndProgram(1);
        WriteText("regel");
        EndLine(); // acted on here
        EndProgram(0);
    });
    EXPECT_EQ(run.exitCode, 255);
}

} // namespace
