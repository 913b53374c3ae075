/*
 * Helpers for starting a program in a directory and for making sense of what it leaves on screen.
 * The number pair in a stop message becomes one 32-bit location, which SourceLineOf hands to
 * addr2line to get a file and line. Failures come back as an empty optional or 0.
 */
#include "harness/programs.h"

#include <stdio.h>
#include <unistd.h>

#include <fstream>
#include <regex>

namespace e2e {

RunOptions ProgramIn(const char* program, const std::string& directory) {
    RunOptions options;
    options.program = program;
    options.workingDirectory = directory;
    return options;
}

std::vector<std::string> Rows(const TerminalSession& session) {
    std::vector<std::string> rows;
    for (int row = 0; row < session.screen().Rows(); ++row)
        rows.push_back(session.Row(row));
    return rows;
}

std::optional<StopMessage> ParseStopMessage(const std::string& text) {
    static const std::regex form("Runtime error ([0-9]{3}) at ([0-9A-F]{4}):([0-9A-F]{4})\\.");
    std::smatch match;
    if (!std::regex_search(text, match, form))
        return std::nullopt;
    StopMessage message;
    message.error = std::stoi(match[1]);
    // The two halves are joined as text and read as one hexadecimal number: 1A2B:00F0 gives
    // 0x1A2B00F0.
    message.location = static_cast<uint32_t>(std::stoul(match[2].str() + match[3].str(), nullptr, 16));
    return message;
}

bool HaveAddr2line() {
    return access("/usr/bin/addr2line", X_OK) == 0;
}

std::optional<SourceLine> SourceLineOf(const char* program, uint32_t location) {
    char command[1024];
    snprintf(command, sizeof command, "/usr/bin/addr2line -e '%s' 0x%08x", program, location);
    FILE* pipe = popen(command, "r");
    if (!pipe)
        return std::nullopt;
    char buffer[1024] = {};
    char* got = fgets(buffer, sizeof buffer, pipe);
    pclose(pipe);
    if (!got)
        return std::nullopt;
    std::cmatch match;
    static const std::regex form("^(.*):([0-9]+)");
    if (!std::regex_search(buffer, match, form) || match[2] == "0")
        return std::nullopt;
    return SourceLine{match[1], std::stoi(match[2])};
}

// Lines count from 1, so 0 is free to mean not found, also for a file that cannot be opened.
int LineContaining(const std::string& file, const std::string& text) {
    std::ifstream in(file);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number)
        if (line.find(text) != std::string::npos)
            return number;
    return 0;
}

} // namespace e2e
