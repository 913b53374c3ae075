/*
 * Runs a program on a pseudo-terminal and lets a test type to it, watch its screen and wait for
 * it. The constructor forks and returns only once the exec has succeeded or failed; startFailure_
 * keeps the reason for a failure. Output travels from the master through Pump into the Screen, and
 * the terminal's replies go back through Type. The waits share WaitUntil, which pumps, reaps and
 * tests a condition, and judge a blocked program by its /proc entries. The slave stays open here
 * too, so modes and remaining output can be read after the program has ended.
 */
#include "harness/terminal_session.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <utmp.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace e2e {

namespace {

// A function-local static, so the list exists before the first session registers, whatever the
// order of static initialisation.
std::vector<const TerminalSession*>& Sessions() {
    static std::vector<const TerminalSession*> sessions;
    return sessions;
}

using Clock = std::chrono::steady_clock;

void PauseBriefly() {
    struct timespec pause = {0, 5 * 1000 * 1000};
    nanosleep(&pause, nullptr);
}

// A process that is gone or may not be inspected gives an empty text, which the callers treat as
// state unknown or not blocked.
std::string ReadProcFile(pid_t pid, const char* name) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/" + name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

char ProcessState(pid_t pid) {
    std::string stat = ReadProcFile(pid, "stat");
    // The command name stands in parentheses and may itself contain some, so the last one is
    // sought. In "12 (a) b) S 1" the state is the S two characters after it.
    size_t close = stat.rfind(')');
    if (close == std::string::npos || close + 2 >= stat.size())
        return '?';
    return stat[close + 2];
}

// The system call the process is blocked in, with its first argument; -1 when it is not blocked in one.
std::pair<long, long> BlockingCall(pid_t pid) {
    std::istringstream line(ReadProcFile(pid, "syscall"));
    std::string number, first;
    line >> number >> first;
    if (number.empty() || number == "running" || number == "-1")
        return {-1, 0};
    // The call number is decimal and the arguments are hexadecimal: "0 0x3 ..." gives {0, 3}. Text
    // that is no number, or an argument too large for a long, throws and counts as not blocked.
    try {
        return {std::stol(number), first.empty() ? 0 : std::stol(first, nullptr, 16)};
    } catch (...) {
        return {-1, 0};
    }
}

bool IsTerminal(pid_t pid, long fd) {
    char target[256];
    std::string link = "/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd);
    // readlink adds no terminating zero, so the path is built from the returned length. A pipe or
    // /dev/null gives a target that matches none of the names below.
    ssize_t length = readlink(link.c_str(), target, sizeof target - 1);
    if (length <= 0)
        return false;
    std::string path(target, static_cast<size_t>(length));
    return path.rfind("/dev/pts/", 0) == 0 || path == "/dev/tty" || path == "/dev/ptmx";
}

bool BlockedReadingTerminal(pid_t pid) {
    // Only an interruptible sleep counts; a running, stopped or ended process is not waiting for
    // input.
    if (ProcessState(pid) != 'S')
        return false;
    auto [call, first] = BlockingCall(pid);
    switch (call) {
    case SYS_read:
    case SYS_readv:
        return IsTerminal(pid, first);
#ifdef SYS_poll
    // Some architectures, arm64 among them, have only the newer variants of these calls, hence the
    // conditional cases.
    case SYS_poll:
#endif
#ifdef SYS_select
    case SYS_select:
#endif
#ifdef SYS_epoll_wait
    case SYS_epoll_wait:
#endif
    case SYS_ppoll:
    case SYS_pselect6:
    case SYS_epoll_pwait:
        // The first argument of these calls does not name the terminal, so such a wait counts
        // whatever descriptors it covers. WaitForInputWait therefore asks for more evidence than
        // one look.
        return true;
    default:
        return false;
    }
}

// Blocked in a write, or waiting in a poll while the terminal takes nothing more.
bool BlockedWriting(pid_t pid, int slave) {
    if (ProcessState(pid) != 'S')
        return false;
    switch (BlockingCall(pid).first) {
    case SYS_write:
    case SYS_writev:
        return true;
#ifdef SYS_poll
    case SYS_poll:
#endif
    case SYS_ppoll: {
        // The slave held here is the same terminal the program writes to. With a timeout of 0,
        // poll returns 0 exactly when there is no room for output at this moment.
        struct pollfd room = {slave, POLLOUT, 0};
        return poll(&room, 1, 0) == 0;
    }
    default:
        return false;
    }
}

std::string StatusText(int status) {
    if (WIFEXITED(status))
        return "ended with exit code " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status))
        return std::string("killed by signal ") + std::to_string(WTERMSIG(status)) + " (" +
               strsignal(WTERMSIG(status)) + ")";
    return "status " + std::to_string(status);
}

// Lists each differing field as old -> new, flags in hexadecimal and control characters in
// decimal. An empty result means that the modes are equal, which ModesAsAtStart relies on.
std::string ModeDifferences(const struct termios& a, const struct termios& b) {
    std::ostringstream out;
    auto flags = [&](const char* name, tcflag_t x, tcflag_t y) {
        if (x != y)
            out << " " << name << " 0x" << std::hex << x << " -> 0x" << y << std::dec;
    };
    flags("c_iflag", a.c_iflag, b.c_iflag);
    flags("c_oflag", a.c_oflag, b.c_oflag);
    flags("c_cflag", a.c_cflag, b.c_cflag);
    flags("c_lflag", a.c_lflag, b.c_lflag);
    for (int i = 0; i < NCCS; ++i)
        if (a.c_cc[i] != b.c_cc[i])
            out << " c_cc[" << i << "] " << int(a.c_cc[i]) << " -> " << int(b.c_cc[i]);
    if (cfgetispeed(&a) != cfgetispeed(&b) || cfgetospeed(&a) != cfgetospeed(&b))
        out << " speed";
    return out.str();
}

} // namespace

const std::vector<const TerminalSession*>& LiveSessions() {
    return Sessions();
}

TerminalSession::TerminalSession(RunOptions options)
    : options_(std::move(options)), screen_(options_.rows, options_.columns, options_.utf8Terminal) {
    // Registered before anything can fail, so a session that did not start is listed as well; the
    // destructor takes it out again.
    Sessions().push_back(this);

    // Everything the child needs is made before the fork: it only calls async-signal-safe functions.
    std::vector<std::string> argumentTexts{options_.program};
    argumentTexts.insert(argumentTexts.end(), options_.arguments.begin(), options_.arguments.end());
    std::vector<std::pair<std::string, std::string>> fixed{
        {"TERM", "xterm"}, {"PATH", "/usr/local/bin:/usr/bin:/bin"}, {"LANG", "C.UTF-8"}};
    // The local time of the test and of the program must be the same.
    if (const char* zone = getenv("TZ"))
        fixed.emplace_back("TZ", zone);
    // A report ends the program (the build has -fno-sanitize-recover=all) and lands in report.<pid>.
    const std::string reportPath = reports_ / "report";
    fixed.emplace_back("ASAN_OPTIONS", "log_path=" + reportPath);
    fixed.emplace_back("UBSAN_OPTIONS", "log_path=" + reportPath + ":print_stacktrace=1");
    std::vector<std::string> environmentTexts;
    for (auto& [name, value] : fixed) {
        // A fixed variable gives way to one of the same name in options_.environment and is
        // dropped when named in leftOut. With TERM=vt100 given, only that TERM reaches the
        // program, so no name appears twice on account of the defaults.
        const bool replaced = std::any_of(options_.environment.begin(), options_.environment.end(),
                                          [&](const auto& given) { return given.first == name; });
        const bool leftOut =
            std::find(options_.leftOut.begin(), options_.leftOut.end(), name) != options_.leftOut.end();
        if (!replaced && !leftOut)
            environmentTexts.push_back(name + "=" + value);
    }
    for (auto& [name, value] : options_.environment)
        environmentTexts.push_back(name + "=" + value);
    // These arrays point into the strings above, so neither vector of texts may change from here
    // until the exec.
    std::vector<char*> argv, envp;
    for (auto& text : argumentTexts)
        argv.push_back(text.data());
    argv.push_back(nullptr);
    for (auto& text : environmentTexts)
        envp.push_back(text.data());
    envp.push_back(nullptr);

    struct winsize size {};
    size.ws_row = static_cast<unsigned short>(options_.rows);
    size.ws_col = static_cast<unsigned short>(options_.columns);
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) {
        startFailure_ = std::string("openpty: ") + strerror(errno);
        return;
    }
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    fcntl(slave_, F_SETFD, FD_CLOEXEC);
    // Pump reads until nothing is left and must then get EAGAIN instead of blocking the test.
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    // Taken before the program exists, as the reference for ModesAsAtStart.
    tcgetattr(slave_, &modesAtStart_);
    // These bytes wait in the terminal's input queue before the program runs, like keys typed
    // ahead.
    Type(options_.typedBeforeStart);

    // The first pipe carries a failed stage and its errno, the second the program's process id
    // when a session leader stands in between. Both close at the exec.
    int report[2], programReport[2] = {-1, -1};
    if (pipe2(report, O_CLOEXEC) != 0 || pipe2(programReport, O_CLOEXEC) != 0) {
        startFailure_ = std::string("pipe: ") + strerror(errno);
        return;
    }
    const char* outputFile =
        options_.standardOutputFile.empty() ? nullptr : options_.standardOutputFile.c_str();
    const char* directory = options_.workingDirectory.empty() ? nullptr : options_.workingDirectory.c_str();
    bool inputFromNull = options_.standardInputFromNull;
    bool underSessionLeader = options_.underSessionLeader;

    pid_ = fork();
    if (pid_ < 0) {
        startFailure_ = std::string("fork: ") + strerror(errno);
        for (int end : {report[0], report[1], programReport[0], programReport[1]})
            close(end);
        return;
    }
    if (pid_ == 0) {
        int stage = 0;
        // The test runner may ignore or block signals; the program must find them as a shell leaves them.
        for (int s = 1; s < NSIG; ++s)
            signal(s, SIG_DFL);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        // The test's master must be the only one left, or closing it in HangUp would not hang up
        // the terminal.
        close(master_);
        // Nothing inherited from the test runner reaches the program: it starts with 0, 1 and 2 only,
        // as from a shell (the report pipe still closes at the exec).
        close_range(3, ~0u, CLOSE_RANGE_CLOEXEC);
        int slave = dup(slave_); // without close-on-exec
        // login_tty starts a new session, makes the slave its controlling terminal and puts it on
        // descriptors 0, 1 and 2. The redirections below must come after it, or it would overwrite
        // them.
        if (slave < 0 || login_tty(slave) != 0)
            stage = 1;
        close(programReport[0]);
        if (stage == 0 && underSessionLeader) {
            // The leader stays, takes the hang-up's SIGHUP, and ends as the program ended.
            pid_t program = fork();
            if (program < 0) {
                stage = 6;
            } else if (program > 0) {
                // Set after the fork, since an ignored signal stays ignored across an exec and the
                // program would inherit it.
                signal(SIGHUP, SIG_IGN);
                (void)!write(programReport[1], &program, sizeof program);
                close(programReport[1]);
                // While the leader held this end, the parent's read of the report would not see
                // end of file until the leader ended.
                close(report[1]);
                int status = 0;
                while (waitpid(program, &status, 0) < 0 && errno == EINTR) {
                }
                if (WIFSIGNALED(status)) {
                    // The leader dies of the same signal as the program, so the parent's waitpid
                    // sees that signal. The default action is restored first, as SIGHUP is ignored
                    // here.
                    signal(WTERMSIG(status), SIG_DFL);
                    kill(getpid(), WTERMSIG(status));
                }
                _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 127);
            }
        }
        close(programReport[1]);
        if (stage == 0 && inputFromNull) {
            int fd = open("/dev/null", O_RDONLY);
            if (fd < 0 || dup2(fd, 0) < 0)
                stage = 2;
            else
                close(fd);
        }
        if (stage == 0 && outputFile) {
            int fd = open(outputFile, O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd < 0 || dup2(fd, 1) < 0)
                stage = 3;
            else
                close(fd);
        }
        if (stage == 0 && directory && chdir(directory) != 0)
            stage = 4;
        if (stage == 0) {
            execve(argv[0], argv.data(), envp.data());
            stage = 5;
        }
        // Reached only when a step failed. After a successful exec the pipe closes unwritten and
        // the parent reads 0 bytes.
        int failure[2] = {stage, errno};
        ssize_t ignored = write(report[1], failure, sizeof failure);
        (void)ignored;
        _exit(127);
    }
    close(report[1]);
    close(programReport[1]);
    // Set before the report is read, because Reap does nothing for a session that is not running.
    running_ = true;
    programPid_ = pid_;
    if (underSessionLeader) {
        pid_t program = -1;
        ssize_t got;
        do {
            got = read(programReport[0], &program, sizeof program);
        } while (got < 0 && errno == EINTR);
        // A short read means the leader could not fork; programPid_ then stays the leader's own
        // id.
        if (got == sizeof program)
            programPid_ = program;
    }
    close(programReport[0]);
    int failure[2];
    ssize_t got;
    do {
        // Blocks until the exec has closed the pipe or a failure arrives, so the program's image
        // is in place when the constructor returns.
        got = read(report[0], failure, sizeof failure);
    } while (got < 0 && errno == EINTR);
    close(report[0]);
    if (got == sizeof failure) {
        // Indexed by the stage numbers the child sets, 1 to 6; the two must be kept in step.
        static const char* stages[] = {"",      "login_tty", "/dev/null", "standard output file",
                                       "chdir", "execve",    "fork under the session leader"};
        startFailure_ =
            std::string(stages[failure[0]]) + " " + options_.program + ": " + strerror(failure[1]);
        // The child is on its way to _exit, so this blocking wait collects it and clears running_.
        Reap(true);
    }
}

TerminalSession::~TerminalSession() {
    // The program must have ended before its report files are read below.
    if (running_)
        Kill();
    // A sanitizer report fails the test here even if the test never looked at the exit code.
    if (std::string reports = SanitizerReports(); !reports.empty())
        ADD_FAILURE() << "the program under test reported:\n" << reports << Describe();
    if (getenv("E2E_SHOW_SCREENS"))
        printf("%s", Describe().c_str());
    if (master_ >= 0)
        close(master_);
    if (slave_ >= 0)
        close(slave_);
    auto& sessions = Sessions();
    sessions.erase(std::remove(sessions.begin(), sessions.end(), this), sessions.end());
}

std::string TerminalSession::SanitizerReports() const {
    std::string reports;
    for (const std::string& name : testfiles::Entries(reports_.path()))
        reports += testfiles::ReadFile(reports_ / name).value_or("");
    return reports;
}

testing::AssertionResult TerminalSession::Started() const {
    if (startFailure_.empty())
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "could not start the program: " << startFailure_;
}

// Moves what the terminal holds into the screen and tells whether there was anything. The wait
// applies only to the first bytes; after that it reads until nothing is left. After HangUp it
// returns false at once.
bool TerminalSession::Pump(int waitMilliseconds) {
    if (master_ < 0)
        return false;
    if (waitMilliseconds > 0) {
        struct pollfd ready = {master_, POLLIN, 0};
        poll(&ready, 1, waitMilliseconds);
    }
    bool any = false;
    char buffer[8192];
    for (;;) {
        ssize_t got = read(master_, buffer, sizeof buffer);
        if (got > 0) {
            any = true;
            bytesRead_ += static_cast<size_t>(got);
            screen_.Feed(std::string_view(buffer, static_cast<size_t>(got)));
            // Answered between two reads, so a program that asks for the cursor position gets its
            // reply while the test merely waits.
            std::string replies = screen_.TakeReplies();
            if (!replies.empty())
                Type(replies);
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        break;
    }
    return any;
}

// Collects the child's status if it has ended, or waits for that when block is true. Calling it
// again after the end has no effect.
void TerminalSession::Reap(bool block) {
    if (!running_)
        return;
    int status;
    pid_t got;
    do {
        got = waitpid(pid_, &status, block ? 0 : WNOHANG);
    } while (got < 0 && errno == EINTR);
    if (got == pid_) {
        running_ = false;
        waitStatus_ = status;
        // What the program wrote just before it ended is still in the terminal; it is read now so
        // that the last screen is complete.
        while (Pump(0)) {
        }
    }
}

void TerminalSession::Kill() {
    if (!running_)
        return;
    // Without a session leader both ids are the same and the second call merely repeats the first.
    // With one, killing the leader alone would leave the program running.
    kill(programPid_, SIGKILL);
    kill(pid_, SIGKILL);
    Reap(true);
}

std::string TerminalSession::SyscallLine() const {
    if (!running_)
        return "";
    std::string line = ReadProcFile(programPid_, "syscall");
    while (!line.empty() && line.back() == '\n')
        line.pop_back();
    return std::string("state ") + ProcessState(programPid_) + ", system call: " + line;
}

std::string TerminalSession::Describe() const {
    std::ostringstream out;
    out << "--- terminal of " << options_.program << " (pid " << programPid_ << "), ";
    if (!startFailure_.empty())
        out << "not started: " << startFailure_;
    else if (running_)
        out << "running, " << SyscallLine();
    else
        out << StatusText(waitStatus_);
    out << "\n" << screen_.Dump();
    return out.str();
}

testing::AssertionResult TerminalSession::TimedOut(const std::string& what) {
    testing::AssertionResult failure = testing::AssertionFailure();
    // The description comes before the kill, since the process state and system call can be read
    // only while the program lives.
    failure << "gave up waiting for " << what << "\n" << Describe();
    Kill();
    return failure;
}

// Every wait: the program's output read as it comes (unless the wait must leave the terminal full),
// until the condition holds, the program ends, or the limit runs out.
testing::AssertionResult TerminalSession::WaitUntil(const std::string& what,
                                                    const std::function<bool()>& condition,
                                                    std::chrono::milliseconds limit, Output output) {
    if (!startFailure_.empty())
        return Started();
    const bool reading = output == Output::Read;
    auto deadline = Clock::now() + limit;
    for (;;) {
        if (reading)
            Pump(0);
        // Reaping before the test of the condition lets a condition see the final output, and lets
        // WaitForExit succeed instead of being reported as an early end.
        Reap(false);
        if (condition())
            return testing::AssertionSuccess();
        if (!running_)
            return testing::AssertionFailure()
                   << "the program ended while the test waited for " << what << "\n"
                   << Describe();
        // Checked after the condition, so even a limit of 0 tests the condition once.
        if (Clock::now() > deadline)
            return TimedOut(what);
        if (reading)
            Pump(10);
        else
            PauseBriefly();
    }
}

testing::AssertionResult TerminalSession::WaitForRow(int row, std::string_view text,
                                                     std::chrono::milliseconds limit) {
    // Row removes trailing blanks, so an expected text that ends in a blank can never match.
    std::string expected(text);
    return WaitUntil(
        "row " + std::to_string(row) + " to read |" + expected + "|",
        [&] { return screen_.Row(row) == expected; }, limit);
}

testing::AssertionResult TerminalSession::WaitForInputWait(std::chrono::milliseconds limit) {
    // Blocked on the terminal twice in a row with nothing written in between: not a passing poll.
    bool blockedBefore = false;
    size_t readBefore = bytesRead_;
    return WaitUntil(
        "the program to wait for input",
        [&] {
            bool blocked = running_ && BlockedReadingTerminal(programPid_);
            bool quiet = bytesRead_ == readBefore;
            // Takes at least two passes: the first that finds the program blocked only sets
            // blockedBefore. If bytesRead_ then goes from 120 to 150, that pass fails too and 150
            // becomes the new reference.
            bool waiting = blocked && blockedBefore && quiet;
            blockedBefore = blocked;
            readBefore = bytesRead_;
            return waiting;
        },
        limit);
}

testing::AssertionResult TerminalSession::WaitForBlockedOutput(std::chrono::milliseconds limit) {
    return WaitUntil(
        "the program to block writing to the full terminal",
        [&] { return running_ && BlockedWriting(programPid_, slave_); }, limit, Output::LeaveUnread);
}

testing::AssertionResult TerminalSession::WaitForExit(std::chrono::milliseconds limit, Output output) {
    return WaitUntil(
        "the program to end", [&] { return !running_; }, limit, output);
}

void TerminalSession::Type(std::string_view bytes) {
    while (!bytes.empty() && master_ >= 0) {
        ssize_t put = write(master_, bytes.data(), bytes.size());
        if (put > 0) {
            // The terminal may take only part of the text; the rest goes in the next round.
            bytes.remove_prefix(static_cast<size_t>(put));
        } else if (put < 0 && errno == EAGAIN) {
            // The input queue is full, so the loop waits up to 10 ms for room and tries again.
            struct pollfd ready = {master_, POLLOUT, 0};
            poll(&ready, 1, 10);
        } else if (!(put < 0 && errno == EINTR)) {
            break;
        }
    }
}

void TerminalSession::Signal(int signalNumber) {
    // After the end the process id may belong to another process, so nothing is sent then.
    if (running_)
        kill(programPid_, signalNumber);
}

void TerminalSession::HangUp() {
    if (master_ >= 0)
        close(master_);
    // Turns later calls of Pump and Type into no-ops and keeps the destructor from closing the
    // descriptor twice.
    master_ = -1;
}

int TerminalSession::ExitCode() const {
    // A program killed by a signal has no exit code, so it gives -1, as a running one does.
    if (running_ || !WIFEXITED(waitStatus_))
        return -1;
    return WEXITSTATUS(waitStatus_);
}

testing::AssertionResult TerminalSession::ExitedWith(int exitCode) const {
    if (!startFailure_.empty())
        return Started();
    if (running_)
        return testing::AssertionFailure() << "the program is still running\n" << Describe();
    if (WIFEXITED(waitStatus_) && WEXITSTATUS(waitStatus_) == exitCode)
        return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << "expected exit code " << exitCode << ", but the program " << StatusText(waitStatus_) << "\n"
           << Describe();
}

struct termios TerminalSession::ModesNow() const {
    struct termios modes {};
    // Asked through the slave kept open here, so it also works after the program has ended.
    tcgetattr(slave_, &modes);
    return modes;
}

void TerminalSession::SetModes(const struct termios& modes) {
    tcsetattr(slave_, TCSANOW, &modes);
}

// Writes to the slave side, so the bytes reach the screen like output of another process on the
// same terminal.
void TerminalSession::WriteFromElsewhere(std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t written = write(slave_, bytes.data(), bytes.size());
        if (written <= 0)
            return;
        bytes.remove_prefix(static_cast<size_t>(written));
    }
}

testing::AssertionResult TerminalSession::ModesAsAtStart() const {
    std::string differences = ModeDifferences(modesAtStart_, ModesNow());
    if (differences.empty())
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "the terminal's modes changed:" << differences << "\n"
                                       << Describe();
}

} // namespace e2e
