#pragma once

// A real program run in a pseudo-terminal of the test's own, its output read into a Screen. The test
// types keys, sends signals, waits for conditions and reads the exit status and the terminal's modes.
// Every wait has a generous limit; a wait that runs out kills the program and reports the screen.
// What the sanitizers report from the program (in the sanitizer build) goes to files of the session's
// own, not to the terminal, and fails the test when the session ends.

#include "harness/screen.h"
#include "support/files.h"

#include <gtest/gtest.h>
#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace e2e {

struct RunOptions {
    std::string program;
    std::vector<std::string> arguments; // after the program's own name
    std::string workingDirectory;       // empty: the test's own
    // Added to a small fixed environment (TERM, PATH, LANG, TZ when set, and where the sanitizers write
    // their reports), whose entries a name given here replaces; nothing else is inherited, so no
    // DOS_DRIVE_ variable reaches the program unless it
    // is named here.
    std::vector<std::pair<std::string, std::string>> environment;
    std::vector<std::string> leftOut; // names of the fixed environment not given to the program
    bool utf8Terminal = true;         // false: the terminal takes bytes as an 8-bit terminal does
    int rows = 25;
    int columns = 80;
    std::string standardOutputFile; // empty: the terminal; otherwise fd 1 is this file, created anew
    bool standardInputFromNull = false;
    std::string typedBeforeStart; // keys already in the terminal's input when the program starts
    // The program runs under a session leader of the harness's own that ignores SIGHUP, as under a
    // shell in a terminal emulator: a hang-up then reaches the program as its terminal's end only,
    // with no SIGHUP from the kernel.
    bool underSessionLeader = false;
};

class TerminalSession {
  public:
    static constexpr std::chrono::milliseconds defaultLimit{20000};

    explicit TerminalSession(RunOptions options);
    // A program still running is killed and reaped; a sanitizer's report fails the test;
    // E2E_SHOW_SCREENS=1 prints the screen.
    ~TerminalSession();
    TerminalSession(const TerminalSession&) = delete;
    TerminalSession& operator=(const TerminalSession&) = delete;

    // Whether the program could be started at all (fork, pty, exec); the reason otherwise.
    testing::AssertionResult Started() const;

    // Whether a wait reads the program's output as it comes, or leaves it unread in the terminal.
    enum class Output { Read, LeaveUnread };
    // Waits until the condition holds; every other wait is one of these.
    testing::AssertionResult WaitUntil(const std::string& what, const std::function<bool()>& condition,
                                       std::chrono::milliseconds limit = defaultLimit,
                                       Output output = Output::Read);
    testing::AssertionResult WaitForRow(int row, std::string_view text,
                                        std::chrono::milliseconds limit = defaultLimit);
    // Waits until the program is blocked reading its terminal, with all its output on the screen.
    testing::AssertionResult WaitForInputWait(std::chrono::milliseconds limit = defaultLimit);
    // Waits, reading nothing, until the program is blocked writing to the full terminal (in a write,
    // or waiting in a poll for the terminal to take more).
    testing::AssertionResult WaitForBlockedOutput(std::chrono::milliseconds limit = defaultLimit);
    // Waits until the program has ended, with all it wrote on the screen; with Output::LeaveUnread,
    // the terminal stays full until the program has ended.
    testing::AssertionResult WaitForExit(std::chrono::milliseconds limit = defaultLimit,
                                         Output output = Output::Read);

    void Type(std::string_view bytes);
    void PressEnter() { Type("\r"); }
    void PressInterruptKey() { Type("\x03"); } // the terminal's interrupt key raises SIGINT
    void Signal(int signalNumber);
    // The terminal goes away, as when its emulator is killed: the pseudo-terminal's master is closed.
    // Nothing more is read or typed.
    void HangUp();

    // After WaitForExit: whether the program ended with this exit code (not by a signal).
    testing::AssertionResult ExitedWith(int exitCode) const;
    bool Running() const { return running_; }
    int ExitCode() const; // -1 when it did not end with an exit code

    const Screen& screen() const { return screen_; }
    std::string Row(int row) const { return screen_.Row(row); }
    CursorPosition Cursor() const { return screen_.Cursor(); }

    struct termios ModesAtStart() const {
        return modesAtStart_;
    }
    struct termios ModesNow() const;
    testing::AssertionResult ModesAsAtStart() const;
    // What a shell does to the terminal while the program is stopped: its own modes, its own output.
    void SetModes(const struct termios& modes);
    void WriteFromElsewhere(std::string_view bytes);

    pid_t Pid() const { return programPid_; }
    std::string SanitizerReports() const; // all the program's sanitizers wrote so far; empty: none
    std::string Describe() const;         // the process's state and the whole screen

  private:
    bool Pump(int waitMilliseconds); // reads what is there; false when nothing came
    void Reap(bool block);
    void Kill();
    std::string SyscallLine() const;
    testing::AssertionResult TimedOut(const std::string& what);

    RunOptions options_;
    Screen screen_;
    testfiles::ScratchDirectory reports_;
    int master_ = -1;
    int slave_ = -1; // kept open: its modes are readable and nothing written is lost at the end
    pid_t pid_ = -1;        // the harness's child: the program, or its session leader
    pid_t programPid_ = -1; // the program itself
    bool running_ = false;
    int waitStatus_ = 0;
    size_t bytesRead_ = 0; // from the program, all told
    std::string startFailure_;
    struct termios modesAtStart_ {};
};

// Every live session, so that a failing check anywhere in a test can show their screens.
const std::vector<const TerminalSession*>& LiveSessions();

} // namespace e2e
