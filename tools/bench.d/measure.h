// One run of one program, timed, with its peak memory and the bytes it sent.
#ifndef BENCH_MEASURE_H
#define BENCH_MEASURE_H

enum Output {
    kIntoTerminal, // a pseudo-terminal of 25x80 as the controlling terminal, drained as fast as it reads
    kNoTerminal,   // a session without a terminal: standard input /dev/null, output into a drained pipe
};

struct Run {
    char* const* argv; // argv[0] is the program's path
    char* const* envp;
    const char* directory; // the working directory
    enum Output output;
    const char* typed; // typed into the terminal once it is out of its line mode; NULL: nothing
};

struct Measured {
    double seconds;  // from the fork to the end of the process and of its output
    long peakKib;    // the process's maximum resident set
    long long bytes; // read from the terminal or the pipe
    long long lines; // line feeds among them
    int status;      // as wait4 gives it
};

// 0 when the program ran and ended with exit code 0; otherwise -1 with a reason on standard error.
int Measure(const struct Run* run, struct Measured* measured);

#endif
