// A run that writes two lines, the second soon enough after the first that it waits for its frame,
// and then does what FRAME names: `compute` for 2 s without output, then a third line; `wait` for
// Enter; `wait twice`, with a line between; `end` the run; `divide` by zero (a stop from a signal handler);
// `signal`, an ending signal.

#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "dosdiensten/console.h"
#include "dosdiensten/program.h"

namespace {

double Seconds() {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

template <size_t N> void Line(const char (&text)[N]) {
    WriteText(text);
    EndLine();
    CheckIo();
}

// The division must reach the processor: UBSan would end the run before the fault.
[[gnu::no_sanitize("undefined")]] void DivideByZero() {
    volatile int zero = 0;
    volatile int quotient = 100 / zero;
    (void)quotient;
}

} // namespace

void ProgramMain() {
    const char* what = getenv("FRAME");
    if (what == nullptr)
        what = "";
    Line("eerste regel");
    Line("tweede regel");
    if (strcmp(what, "compute") == 0) {
        volatile double sum = 0;
        for (const double start = Seconds(); Seconds() - start < 2.0;)
            sum = sum + 1;
        Line("klaar");
    } else if (strcmp(what, "wait") == 0) {
        WaitForEnter();
        CheckIo();
    } else if (strcmp(what, "wait twice") == 0) {
        WaitForEnter();
        CheckIo();
        Line("nog eens");
        WaitForEnter();
        CheckIo();
    } else if (strcmp(what, "divide") == 0) {
        DivideByZero();
    } else if (strcmp(what, "signal") == 0) {
        raise(SIGUSR1);
    }
    EndProgram(0);
}
