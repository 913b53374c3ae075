#pragma once

// What the facilities beside a run keep, read back: the screens of DOSDIENSTEN_SCREEN and the
// asciicast of DOSDIENSTEN_RECORD; and a run with no terminal at all, as under CI.

#include <string>
#include <utility>
#include <vector>

namespace e2e {

struct KeptScreen {
    std::string heading;           // "-- waiting for a key --", "-- end, exit code 0 --", ...
    std::vector<std::string> rows; // the screen's rows as the file holds them
};
// The screens of a DOSDIENSTEN_SCREEN file: each heading line and the rows up to the next one.
std::vector<KeptScreen> KeptScreensIn(const std::string& text);

// The program under `setsid -w` in the directory: no controlling terminal, standard input and
// output /dev/null, only this environment beside PATH, LANG and TZ. Its exit code; -1 when it did not
// end with one.
int RunWithoutTerminal(const char* program, const std::string& directory,
                       const std::vector<std::pair<std::string, std::string>>& environment);

struct CastEvent {
    double time;
    std::string kind; // "o" output, "m" marker
    std::string data; // the JSON string's text, its escapes undone
};
struct Cast {
    std::string header;           // the first line, as it stands
    std::vector<CastEvent> events;
    std::string problem;          // empty when every line after the header is an event
};
// An asciicast of version 2: the header line, then one event a line.
Cast ParseCast(const std::string& text);

} // namespace e2e
