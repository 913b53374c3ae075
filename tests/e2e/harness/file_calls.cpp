/*
 * Wraps a run in strace and turns the log it leaves into records of system calls. UnderStrace
 * rewrites the options before the run starts; ReadFileCalls reads the same log file back
 * afterwards, cutting each line at its first parenthesis and leaving the arguments to QuotedIn.
 * The two halves depend on each other through the flags in StraceArguments.
 */
#include "harness/file_calls.h"

#include <stdlib.h>
#include <unistd.h>

#include <fstream>

namespace e2e {

namespace {

constexpr const char* kStrace = "/usr/bin/strace";

// The quoted strings of a line, with strace's escapes kept as they stand but for \" and \\.
std::vector<std::string> QuotedIn(const std::string& line) {
    std::vector<std::string> quoted;
    // The inner loop leaves `at` on the closing quote, so the next search starts behind it and
    // cannot take it for an opening one.
    for (size_t at = line.find('"'); at != std::string::npos; at = line.find('"', at + 1)) {
        std::string text;
        for (++at; at < line.size() && line[at] != '"'; ++at) {
            if (line[at] == '\\' && at + 1 < line.size() && (line[at + 1] == '"' || line[at + 1] == '\\'))
                ++at;
            text += line[at];
        }
        quoted.push_back(text);
    }
    return quoted;
}

} // namespace

bool CanTraceFileCalls() {
    if (access(kStrace, X_OK) != 0)
        return false;
    // An installed strace may still be refused the right to trace, so a trial run on /bin/true
    // decides.
    return system("/usr/bin/strace -qq -o /dev/null -e trace=%file /bin/true >/dev/null 2>&1") == 0;
}

std::vector<std::string> StraceArguments(const std::string& logFile) {
    // With -f and -o, strace begins each line with the process number, which ReadFileCalls skips.
    return {kStrace, "-f", "-qq", "-o", logFile, "-e", "trace=%file"};
}

RunOptions UnderStrace(RunOptions options, const std::string& logFile) {
    std::vector<std::string> arguments = StraceArguments(logFile);
    arguments.erase(arguments.begin());
    arguments.push_back(options.program);
    arguments.insert(arguments.end(), options.arguments.begin(), options.arguments.end());
    options.program = kStrace;
    options.arguments = arguments;
    return options;
}

std::vector<FileCall> ReadFileCalls(const std::string& logFile) {
    std::vector<FileCall> calls;
    std::ifstream log(logFile);
    for (std::string line; std::getline(log, line);) {
        // "PID name(arguments) = result", or an unfinished call's halves, or an exit.
        size_t start = line.find_first_not_of(' ', line.find(' ')); // strace pads the number
        size_t open = line.find('(');
        if (start == std::string::npos || open == std::string::npos || open < start)
            continue;
        FileCall call{line.substr(start, open - start), QuotedIn(line.substr(open)), line};
        // The first half of an interrupted call has the name and is kept; dropping its "<...
        // resumed" half keeps the call from counting twice.
        if (call.name.rfind("<...", 0) == 0 || call.name == "execve")
            continue;
        calls.push_back(std::move(call));
    }
    return calls;
}

} // namespace e2e
