/*
 * Reads back what a run has kept, and runs a program with no terminal. KeptScreensIn splits a text
 * into screens at their heading lines. ParseCast reads a recording of one header line followed by
 * one JSON array per event, moving a single index through each line with ReadString and
 * SkipBlanks. RunWithoutTerminal stands apart from both and returns an exit status.
 */
#include "harness/kept_runs.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>

namespace e2e {

std::vector<KeptScreen> KeptScreensIn(const std::string& text) {
    std::vector<KeptScreen> screens;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        // The length test keeps the two marks from sharing a blank: "-- --" has 5 characters and
        // passes both comparisons, yet is no heading. Rows before the first heading are dropped.
        if (line.rfind("-- ", 0) == 0 && line.size() >= 6 && line.compare(line.size() - 3, 3, " --") == 0)
            screens.push_back({line, {}});
        else if (!screens.empty())
            screens.back().rows.push_back(line);
    }
    return screens;
}

int RunWithoutTerminal(const char* program, const std::string& directory,
                       const std::vector<std::pair<std::string, std::string>>& environment) {
    // The program gets this environment instead of the caller's; only TZ is carried over, when
    // set.
    std::vector<std::string> texts{"PATH=/usr/local/bin:/usr/bin:/bin", "LANG=C.UTF-8"};
    if (const char* zone = getenv("TZ"))
        texts.push_back(std::string("TZ=") + zone);
    for (const auto& [name, value] : environment)
        texts.push_back(name + "=" + value);
    // The pointers lead into `texts`, so it must be complete first: a later push_back could move
    // the strings and leave them dangling.
    std::vector<char*> envp;
    for (std::string& text : texts)
        envp.push_back(text.data());
    envp.push_back(nullptr);
    // setsid puts the program in a new session, which has no controlling terminal, so /dev/tty
    // cannot be opened either; -w makes it wait and pass on the exit status should it have to
    // fork.
    const char* argv[] = {"setsid", "-w", program, nullptr};
    const pid_t child = fork();
    if (child == 0) {
        const int null = open("/dev/null", O_RDWR);
        // _exit leaves the stdio buffers copied from the parent unflushed; a normal exit could
        // write their contents a second time.
        if (null < 0 || chdir(directory.c_str()) != 0)
            _exit(127);
        dup2(null, STDIN_FILENO);
        dup2(null, STDOUT_FILENO);
        execve("/usr/bin/setsid", const_cast<char* const*>(argv), envp.data());
        _exit(127);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

namespace {

void AppendUtf8(std::string& out, unsigned codePoint) {
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | codePoint >> 6);
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | codePoint >> 12);
        out += static_cast<char>(0x80 | (codePoint >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

// A JSON string from `at` (its opening quote); false when it is none. `at` ends after it.
bool ReadString(const std::string& line, size_t& at, std::string& out) {
    if (at >= line.size() || line[at] != '"')
        return false;
    for (++at; at < line.size(); ++at) {
        const char c = line[at];
        if (c == '"') {
            ++at;
            return true;
        }
        // JSON allows no bare control character in a string. The cast keeps UTF-8 bytes from 80 up
        // from counting as negative where char is signed.
        if (static_cast<unsigned char>(c) < 0x20)
            return false;
        if (c != '\\') {
            out += c;
            continue;
        }
        if (++at >= line.size())
            return false;
        switch (line[at]) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u':
            if (at + 4 >= line.size())
                return false;
            AppendUtf8(out, static_cast<unsigned>(std::stoul(line.substr(at + 1, 4), nullptr, 16)));
            // Stops on the last hex digit; the loop's own step then moves past it.
            at += 4;
            break;
        default: return false;
        }
    }
    return false;
}

void SkipBlanks(const std::string& line, size_t& at) {
    while (at < line.size() && line[at] == ' ')
        ++at;
}

} // namespace

Cast ParseCast(const std::string& text) {
    Cast cast;
    std::istringstream in(text);
    std::getline(in, cast.header);
    int number = 1;
    for (std::string line; std::getline(in, line);) {
        ++number;
        CastEvent event;
        size_t at = 0;
        bool good = line.size() > 2 && line[0] == '[' && line.back() == ']';
        if (good) {
            at = 1;
            size_t digits = 0;
            try {
                // `digits` receives the length of the number. In [0.5, "o", "hi"] it is 3, so `at`
                // becomes 4, the comma, and the kind starts at 6.
                event.time = std::stod(line.substr(1), &digits);
            } catch (...) {
                good = false;
            }
            at += digits;
        }
        // compare throws when `at` lies beyond the line's end, so it runs only while `good` holds;
        // the steps of 2 on a bad line reach only SkipBlanks, which checks the bound itself.
        good = good && line.compare(at, 2, ", ") == 0;
        at += 2;
        good = good && ReadString(line, at, event.kind);
        good = good && line.compare(at, 2, ", ") == 0;
        at += 2;
        good = good && ReadString(line, at, event.data);
        SkipBlanks(line, at);
        // Only blanks may stand between the data and the closing bracket, so a fourth element
        // makes the line bad.
        good = good && at == line.size() - 1;
        if (!good) {
            cast.problem = "line " + std::to_string(number) + " is no event: " + line.substr(0, 200);
            return cast;
        }
        cast.events.push_back(event);
    }
    return cast;
}

} // namespace e2e
