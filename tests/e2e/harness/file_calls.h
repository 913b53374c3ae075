#pragma once

// A program run under `strace -f -e trace=%file`, and the calls it made that name a file, read back
// from strace's log: for checking what a run touched on the host, path by path.

#include "harness/terminal_session.h"

#include <string>
#include <vector>

namespace e2e {

// Whether strace is installed and may trace a child here.
bool CanTraceFileCalls();

// strace's own arguments, up to the program it runs: its log in that file.
std::vector<std::string> StraceArguments(const std::string& logFile);
// The same run, under strace.
RunOptions UnderStrace(RunOptions options, const std::string& logFile);

struct FileCall {
    std::string name;               // the system call's, as strace names it ("openat")
    std::vector<std::string> paths; // its quoted arguments, in order, as strace shows them
    std::string line;               // the whole line, for a message
};
// Every call of the log but execve (whose quoted arguments are the command line).
std::vector<FileCall> ReadFileCalls(const std::string& logFile);

} // namespace e2e
