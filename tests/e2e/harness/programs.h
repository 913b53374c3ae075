#pragma once

// What the scenarios of the three programs share: how a program is started on a scratch drive, the
// rows of its screen, its stop message, and the source line that a stop location names.

#include "harness/terminal_session.h"

#include <stdint.h>

#include <optional>
#include <string>
#include <vector>

namespace e2e {

// The program in the directory, with no DOS_DRIVE_ variable: drive C: is that directory.
RunOptions ProgramIn(const char* program, const std::string& directory);

std::vector<std::string> Rows(const TerminalSession& session); // every row, trailing blanks removed

// The program's stop message, split: "Runtime error NNN at HHHH:LLLL."
struct StopMessage {
    int error;
    uint32_t location;
};
std::optional<StopMessage> ParseStopMessage(const std::string& text);

struct SourceLine {
    std::string file;
    int line;
};
bool HaveAddr2line();
// What `addr2line -e program 0xHHHHLLLL` names; nothing when it names no line.
std::optional<SourceLine> SourceLineOf(const char* program, uint32_t location);
// The number of the first line of the file that contains the text; 0 when none does.
int LineContaining(const std::string& file, const std::string& text);

} // namespace e2e
