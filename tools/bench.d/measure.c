// A program run as a user would run it, into a pseudo-terminal of its own (its controlling terminal,
// as forkpty makes it) or with no terminal at all, while this process reads everything it sends as fast
// as it can. The time runs from the fork until the process has ended and its output is drained.
#define _GNU_SOURCE
#include "measure.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

enum { kGiveUpMilliseconds = 60000 };

static double Now(void) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (double)now.tv_sec + (double)now.tv_nsec / 1e9;
}

static void FailInChild(int report) {
    int error = errno;
    ssize_t ignored = write(report, &error, sizeof error);
    (void)ignored;
    _exit(127);
}

// In the child: only async-signal-safe calls until the exec. A step that fails sends its errno through
// report, which the exec closes.
static void StartChild(const struct Run* run, int master, int slave, int pipeEnds[2], int report) {
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, NULL);
    setsid();
    if (run->output == kIntoTerminal) {
        close(master);
        if (ioctl(slave, TIOCSCTTY, 0) != 0)
            FailInChild(report);
        dup2(slave, 0);
        dup2(slave, 1);
        dup2(slave, 2);
        if (slave > 2)
            close(slave);
    } else {
        int null = open("/dev/null", O_RDONLY);
        if (null < 0)
            FailInChild(report);
        dup2(null, 0);
        dup2(pipeEnds[1], 1);
        dup2(pipeEnds[1], 2);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        close(null);
    }
    if (chdir(run->directory) != 0)
        FailInChild(report);
    execve(run->argv[0], run->argv, run->envp);
    FailInChild(report);
}

// Typed once the program has taken the terminal out of its line mode, so that its own mapping of keys
// sees the bytes: before that, the terminal would turn a typed CR into a line feed.
static void TypeWhenRaw(int master, const char** typed) {
    struct termios modes;
    if (!*typed || tcgetattr(master, &modes) != 0 || (modes.c_lflag & ICANON))
        return;
    ssize_t ignored = write(master, *typed, strlen(*typed));
    (void)ignored;
    *typed = NULL;
}

static int Failed(const struct Run* run, const char* what) {
    fprintf(stderr, "bench: %s: %s: %s\n", run->argv[0], what, strerror(errno));
    return -1;
}

int Measure(const struct Run* run, struct Measured* measured) {
    memset(measured, 0, sizeof *measured);
    int master = -1, slave = -1, pipeEnds[2] = {-1, -1};
    if (run->output == kIntoTerminal) {
        struct winsize size = {.ws_row = 25, .ws_col = 80};
        if (openpty(&master, &slave, NULL, NULL, &size) != 0)
            return Failed(run, "openpty");
    } else if (pipe(pipeEnds) != 0) {
        return Failed(run, "pipe");
    }
    int source = run->output == kIntoTerminal ? master : pipeEnds[0];
    fcntl(source, F_SETFD, FD_CLOEXEC);
    fcntl(source, F_SETFL, fcntl(source, F_GETFL) | O_NONBLOCK);

    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0)
        return Failed(run, "pipe");

    const double start = Now();
    pid_t child = fork();
    if (child < 0) {
        Failed(run, "fork");
        close(source);
        close(run->output == kIntoTerminal ? slave : pipeEnds[1]);
        close(report[0]);
        close(report[1]);
        return -1;
    }
    if (child == 0)
        StartChild(run, master, slave, pipeEnds, report[1]);
    close(run->output == kIntoTerminal ? slave : pipeEnds[1]);
    close(report[1]);

    static char buffer[1 << 18];
    const char* typed = run->output == kIntoTerminal ? run->typed : NULL;
    const double giveUp = start + kGiveUpMilliseconds / 1e3;
    int ok = 1;
    for (;;) {
        if (typed)
            TypeWhenRaw(master, &typed);
        ssize_t got = read(source, buffer, sizeof buffer);
        if (got > 0) {
            measured->bytes += got;
            for (const char* at = buffer; (at = memchr(at, '\n', (size_t)(buffer + got - at))); ++at)
                ++measured->lines;
            continue;
        }
        if (got < 0 && errno == EAGAIN) {
            struct pollfd ready = {source, POLLIN, 0};
            poll(&ready, 1, typed ? 1 : 1000);
            if (ok && Now() > giveUp) {
                fprintf(stderr, "bench: %s: no end after %d s, killed\n", run->argv[0],
                        kGiveUpMilliseconds / 1000);
                kill(child, SIGKILL);
                ok = 0;
            }
            continue;
        }
        // A pseudo-terminal's master reads EIO once the last holder of the other side has closed it.
        if (got == 0 || errno != EINTR)
            break;
    }
    struct rusage usage;
    while (wait4(child, &measured->status, 0, &usage) < 0)
        if (errno != EINTR)
            return Failed(run, "wait4");
    measured->seconds = Now() - start;
    measured->peakKib = usage.ru_maxrss;
    close(source);
    int error;
    const ssize_t failed = read(report[0], &error, sizeof error);
    close(report[0]);
    if (failed == sizeof error) {
        errno = error;
        return Failed(run, "could not be started");
    }
    if (!ok)
        return -1;
    if (!WIFEXITED(measured->status) || WEXITSTATUS(measured->status) != 0) {
        fprintf(stderr, "bench: %s in %s ended with status 0x%x\n", run->argv[0], run->directory,
                measured->status);
        return -1;
    }
    return 0;
}
