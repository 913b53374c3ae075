// The examples of the README and of doc/, made by real runs. Between a page's markers
//
//   <!-- run SCENARIO [rows A-B | rows A-end] [screen] [trace] [stop] -->
//   ...
//   <!-- end -->
//
// stands what the scenario's run shows: its screen, its trace (with rows: the screen rows A to B
// and the trace lines that made them), or its stop with the source line addr2line names for it.
//   readme_examples --update PAGE.md...  writes what fresh runs show between the markers;
//   readme_examples --check PAGE.md...   compares, apart from host paths and figures (the drive's
//                                        figures, times, character counts, descriptors, stop
//                                        locations, the directory's order), and fails on any
//                                        other difference, with the lines that differ.

#include "dos_machine.h"
#include "harness/programs.h"
#include "harness/terminal_session.h"
#include "support/files.h"

#include <stdio.h>
#include <stdlib.h>

#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <regex>
#include <sstream>

namespace {

using testfiles::ScratchDirectory;

// How the README writes the host paths of a run: the repository in ~ann's home, the drive in build/c
// as the README's first command makes it.
const std::string kShownSource = "/home/ann/dosdiensten";
const std::string kShownDrive = kShownSource + "/build/c";

struct Run {
    std::string failure;            // empty when the run went as its scenario expects
    std::vector<std::string> rows;  // the screen at the wait for Enter, or at the end
    std::vector<std::string> trace; // the trace's lines, host paths as the README shows them
    std::string stop;               // the stop message, for a stop
    std::string sourceLine;         // what addr2line names for the stop's location
    std::string program;            // as the README names it
    std::string settings;           // variables the README shows before DOS_DRIVE_C, each with a blank
};

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = 0; !from.empty() && (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
    return text;
}

std::string RealPath(const std::string& path) {
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) ? resolved : path;
}

// A Linux program in a pseudo-terminal of 25x80 on drive C:, traced; Enter at its wait, if it waits.
Run RunTraced(const char* program, const std::string& shownName, bool waitsForEnter,
              const std::function<void(const std::string&)>& prepare,
              const std::vector<std::pair<std::string, std::string>>& settings = {}) {
    ScratchDirectory drive, start, traces;
    prepare(drive.path());
    const std::string trace = traces / "trace.txt";
    e2e::RunOptions options;
    options.program = program;
    options.workingDirectory = start.path();
    options.environment = {{"DOS_DRIVE_C", drive.path()}, {"DOSDIENSTEN_TRACE", trace}};
    Run run;
    run.program = shownName;
    for (const auto& [name, value] : settings) {
        options.environment.push_back({name, value});
        run.settings += name + "=" + value + " ";
    }
    e2e::TerminalSession session(options);
    if (!session.Started()) {
        run.failure = session.Started().message();
        return run;
    }
    std::vector<std::string> rows;
    if (waitsForEnter) {
        if (!session.WaitForInputWait()) {
            run.failure = "did not wait for Enter:\n" + session.Describe();
            return run;
        }
        rows = e2e::Rows(session);
        session.PressEnter();
    }
    if (!session.WaitForExit()) {
        run.failure = "did not end:\n" + session.Describe();
        return run;
    }
    if (rows.empty())
        rows = e2e::Rows(session);
    run.rows = rows;
    for (const std::string& row : rows)
        if (std::optional<e2e::StopMessage> stop = e2e::ParseStopMessage(row)) {
            run.stop = row;
            if (std::optional<e2e::SourceLine> source = e2e::SourceLineOf(program, stop->location))
                run.sourceLine = source->file + ":" + std::to_string(source->line);
        }
    const std::string drivePaths[] = {RealPath(drive.path()), drive.path()};
    for (std::string line : Lines(testfiles::ReadFile(trace).value_or(""))) {
        for (const std::string& path : drivePaths)
            line = Replaced(line, path, kShownDrive);
        run.trace.push_back(line);
    }
    run.sourceLine = Replaced(run.sourceLine, RealPath(README_SOURCE_DIR), kShownSource);
    return run;
}

// What DOSBox shows of a .COM program on a FAT image as tools/fat-image makes it.
Run RunOnDos(const std::string& program, const std::vector<dostest::Entry>& entries) {
    dostest::DosMachine machine;
    machine.Put(entries);
    // No keys: a program that waits for Enter is shown at its wait (then Ctrl-Break ends it).
    dostest::RunRequest request{program, dostest::Keys()};
    dostest::DosRun dos = machine.Run(request);
    Run run;
    run.program = program;
    if (!dos.ran) {
        run.failure = dos.failure;
        return run;
    }
    run.rows = dos.starved ? dos.waitScreen.rows : dos.screen.rows;
    return run;
}

void WriteTo(const std::string& path, const std::string& content) {
    std::ofstream(path) << content;
}

// The scenarios, each run once, the first time a block names it.
const std::vector<dostest::Entry>& ListedFiles() {
    // In the sorted order of their names, in which tools/fat-image copies a directory.
    static const std::vector<dostest::Entry> entries = {
        dostest::DatedFileEntry("BRIEF.DOC", 5120, 2025, 6, 30, 9, 15, 42),
        dostest::DatedFileEntry("GEHEIM.DAT", 100, 2026, 12, 24, 18, 0, 0, 0x02),
        dostest::DatedFileEntry("LEESMIJ.TXT", 1234, 1994, 3, 2, 10, 27, 14),
        dostest::DirectoryEntry("OUD"),
    };
    return entries;
}

void PutOnHost(const std::string& root, const std::vector<dostest::Entry>& entries) {
    for (const dostest::Entry& entry : entries) {
        const std::string path = root + "/" + entry.path;
        dostest::MakeOnHost(path, entry, entry.attributes ? entry.attributes | 0x20u : 0u);
    }
}

const Run& Scenario(const std::string& name) {
    static std::map<std::string, Run> runs;
    if (auto found = runs.find(name); found != runs.end())
        return found->second;
    Run run;
    if (name == "schijfdemo") {
        run = RunTraced(SCHIJFDEMO_PATH, "build/schijfdemo/schijfdemo", true, [](const std::string&) {});
    } else if (name == "dirlijst") {
        run = RunTraced(DIRLIJST_PATH, "build/dirlijst/dirlijst", false,
                        [](const std::string& drive) { PutOnHost(drive, ListedFiles()); });
    } else if (name == "testbestand") {
        run = RunTraced(TESTBESTAND_PATH, "build/testbestand/testbestand", true, [](const std::string&) {});
    } else if (name == "testbestand-readonly") {
        run =
            RunTraced(TESTBESTAND_PATH, "build/testbestand/testbestand", false, [](const std::string& drive) {
                testfiles::WriteFile(drive + "/TEST.DAT", "");
                testfiles::SetDosAttributes(drive + "/TEST.DAT", 0x21);
            });
        if (run.failure.empty() && run.stop.empty())
            run.failure = "testbestand did not stop on a read-only TEST.DAT";
    } else if (name == "testbestand-fail") {
        run = RunTraced(
            TESTBESTAND_PATH, "build/testbestand/testbestand", false,
            [](const std::string& drive) { testfiles::WriteFile(drive + "/TEST.DAT", ""); },
            {{"DOSDIENSTEN_FAIL", "3Dh:5"}});
        if (run.failure.empty() && run.stop.empty())
            run.failure = "testbestand did not stop with 3Dh failed on purpose";
    } else if (name == "dos-schijfdemo") {
        run = RunOnDos("SCHIJFDE.COM", {});
    } else if (name == "dos-dirlijst") {
        run = RunOnDos("DIRLIJST.COM", ListedFiles());
    } else {
        run.failure = "no such scenario";
    }
    return runs.emplace(name, run).first->second;
}

// ---- What a block shows.

struct Block {
    std::string scenario;
    bool screen = false, trace = false, stop = false;
    int firstRow = 0, lastRow = 0; // rows A-B; lastRow -1: to the end
    size_t begin = 0, end = 0;     // the content's place in the README
    std::string header;            // the marker's text, for messages
};

const std::regex kCursor(R"(cursor at row ([0-9]+),)");
const std::regex
    kFound(R"(([^ ]+ +[0-9A-F]{2}h  -?[0-9]+ bytes  [0-9]{2}-[0-9]{2}-[0-9]{4} [0-9]{2}:[0-9]{2}:[0-9]{2}))");

int CursorRow(const std::string& line) {
    std::smatch match;
    return line.find("screen") != std::string::npos && std::regex_search(line, match, kCursor)
               ? std::stoi(match[1])
               : -1;
}

std::string ScreenRows(const std::vector<std::string>& rows, int first, int last) {
    std::ostringstream out;
    out << "```text\n";
    for (int row = first; row <= last && row <= static_cast<int>(rows.size()); ++row) {
        char number[16];
        snprintf(number, sizeof number, "%2d", row);
        out << number << "\u2502" << rows[row - 1] << "\n";
    }
    out << "```\n";
    return out.str();
}

int LastUsedRow(const std::vector<std::string>& rows) {
    int last = 0;
    for (size_t i = 0; i < rows.size(); ++i)
        if (!rows[i].empty())
            last = static_cast<int>(i) + 1;
    return last;
}

std::string Render(const Block& block, const Run& run) {
    std::ostringstream out;
    std::vector<std::string> calls, heading;
    for (const std::string& line : run.trace)
        (line.rfind("#", 0) == 0 ? heading : calls).push_back(line);
    const int rows = static_cast<int>(run.rows.size());
    const int first = block.firstRow > 0 ? block.firstRow : 1;
    const int last = block.firstRow == 0 ? LastUsedRow(run.rows) : block.lastRow < 0 ? rows : block.lastRow;
    if (block.screen)
        out << ScreenRows(run.rows, first, std::min(last, rows));
    if (block.stop) {
        std::smatch location;
        std::regex_search(run.stop, location, std::regex("([0-9A-F]{4}):([0-9A-F]{4})"));
        out << "```console\n$ " << run.settings << "DOS_DRIVE_C=build/c " << run.program << "\n"
            << run.stop << "\n$ echo $?\n"
            << (run.stop.empty() ? "" : std::to_string(std::stoi(run.stop.substr(14, 3))))
            << "\n$ addr2line -e " << run.program << " 0x" << location[1] << location[2] << "\n"
            << run.sourceLine << "\n```\n";
    }
    if (block.trace) {
        // The calls from the passing-on that put the cursor on the first row to the one that left
        // the last row.
        size_t from = 0, to = calls.size();
        if (first > 1)
            while (from < calls.size() && CursorRow(calls[from++]) != first) {
            }
        if (block.firstRow > 0 && block.lastRow > 0)
            for (to = from; to < calls.size() && CursorRow(calls[to++]) != last + 1;) {
            }
        out << "```text\n";
        if (first == 1)
            for (const std::string& line : heading)
                out << line << "\n";
        for (size_t i = from; i < to; ++i)
            out << calls[i] << "\n";
        out << "```\n";
    }
    return out.str();
}

// ---- Apart from host paths and figures.

std::string Normal(const std::string& line) {
    static const std::pair<std::regex, std::string> figures[] = {
        {std::regex(R"([0-9]{2}-[0-9]{2}-[0-9]{4} [0-9]{2}:[0-9]{2}:[0-9]{2})"), "DD-MM-YYYY hh:mm:ss"},
        {std::regex(R"([0-9]+ clusters of [0-9]+ x 512, [0-9]+ free)"), "N clusters of N x 512, N free"},
        {std::regex(R"((hard disk = :|schijfruimte  :)-?[0-9]+)"), "$1N"},
        {std::regex(R"([0-9]+ characters?)"), "N characters"},
        {std::regex(R"(fd [0-9]+)"), "fd N"},
        {std::regex(R"([0-9A-F]{4}:[0-9A-F]{4})"), "HHHH:LLLL"},
        {std::regex(R"(0x[0-9A-F]{8})"), "0xHHHHLLLL"},
        {std::regex(R"( +)"), " "},
    };
    std::string normal = line;
    for (const auto& [pattern, shown] : figures)
        normal = std::regex_replace(normal, pattern, shown);
    return normal;
}

// The found entries of a search in the directory's order, which differs from one file system to
// the next: the fresh run's taken in the order the README shows them.
Run InOrderOf(const Run& fresh, const std::string& shown) {
    std::vector<std::string> order;
    for (const std::string& line : Lines(shown)) {
        std::smatch match;
        if (std::regex_search(line, match, kFound))
            order.push_back(match[1].str().substr(0, match[1].str().find(' ')));
    }
    std::vector<std::string> found;
    std::vector<size_t> lines;
    for (size_t i = 0; i < fresh.trace.size(); ++i) {
        std::smatch match;
        if (std::regex_search(fresh.trace[i], match, kFound)) {
            found.push_back(match[1]);
            lines.push_back(i);
        }
    }
    if (order.size() != found.size())
        return fresh;
    Run reordered = fresh;
    for (size_t k = 0; k < order.size(); ++k) {
        size_t from = 0;
        while (from < found.size() && found[from].substr(0, found[from].find(' ')) != order[k])
            ++from;
        if (from == found.size())
            return fresh;
        reordered.trace[lines[k]] = std::regex_replace(fresh.trace[lines[k]], kFound, found[from]);
        // dirlijst's rows are its entries, in the same order.
        if (fresh.program.find("dirlijst") != std::string::npos && k < fresh.rows.size() &&
            from < fresh.rows.size())
            reordered.rows[k] = fresh.rows[from];
    }
    return reordered;
}

std::vector<Block> BlocksOf(const std::string& readme, std::string& problem) {
    std::vector<Block> blocks;
    const std::regex marker(R"(<!-- run ([^ \n]+)((?: [^ \n]+)*?) -->\n)");
    const std::string endMarker = "<!-- end -->";
    for (auto it = std::sregex_iterator(readme.begin(), readme.end(), marker); it != std::sregex_iterator();
         ++it) {
        Block block;
        block.header = (*it)[0].str().substr(0, (*it)[0].length() - 1);
        block.scenario = (*it)[1];
        std::istringstream options((*it)[2]);
        for (std::string option; options >> option;) {
            if (option == "screen")
                block.screen = true;
            else if (option == "trace")
                block.trace = true;
            else if (option == "stop")
                block.stop = true;
            else if (option == "rows" && options >> option) {
                std::smatch range;
                if (!std::regex_match(option, range, std::regex(R"(([0-9]+)-([0-9]+|end))"))) {
                    problem = block.header + ": rows A-B or A-end";
                    return {};
                }
                block.firstRow = std::stoi(range[1]);
                block.lastRow = range[2] == "end" ? -1 : std::stoi(range[2]);
            } else {
                problem = block.header + ": " + option + " is no option";
                return {};
            }
        }
        block.begin = static_cast<size_t>(it->position() + it->length());
        block.end = readme.find(endMarker, block.begin);
        if (block.end == std::string::npos) {
            problem = block.header + ": no " + endMarker + " after it";
            return {};
        }
        blocks.push_back(block);
    }
    return blocks;
}

// One page: its examples made anew (--update) or compared (--check). Returns the number of examples
// that differ, or -1 when the page or a run cannot be had.
int CheckPage(const std::string& path, bool update) {
    const std::optional<std::string> read = testfiles::ReadFile(path);
    if (!read) {
        std::cerr << path << ": cannot be read\n";
        return -1;
    }
    const std::string& readme = *read;
    std::string problem;
    const std::vector<Block> blocks = BlocksOf(readme, problem);
    if (!problem.empty()) {
        std::cerr << path << ": " << problem << "\n";
        return -1;
    }
    std::string updated;
    size_t copied = 0;
    int differences = 0;
    for (const Block& block : blocks) {
        const Run& run = Scenario(block.scenario);
        if (!run.failure.empty()) {
            std::cerr << path << ": " << block.header << ": the run failed: " << run.failure << "\n";
            return -1;
        }
        const std::string shown = readme.substr(block.begin, block.end - block.begin);
        updated += readme.substr(copied, block.begin - copied) + Render(block, run);
        copied = block.end;
        if (update)
            continue;
        const std::vector<std::string> want = Lines(Render(block, InOrderOf(run, shown)));
        const std::vector<std::string> have = Lines(shown);
        for (size_t i = 0; i < std::max(want.size(), have.size()); ++i) {
            const std::string a = i < have.size() ? have[i] : "(nothing)";
            const std::string b = i < want.size() ? want[i] : "(nothing)";
            if (Normal(a) == Normal(b))
                continue;
            std::cerr << path << ": " << block.header << ", line " << i + 1 << ":\n  page:   " << a
                      << "\n  a run:  " << b << "\n";
            ++differences;
            break;
        }
    }
    updated += readme.substr(copied);
    if (update) {
        if (updated != readme)
            WriteTo(path, updated);
        std::cout << path << ": " << blocks.size() << " examples made by fresh runs\n";
    } else if (differences == 0) {
        std::cout << path << ": " << blocks.size() << " examples as the programs show them\n";
    }
    return differences;
}

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc >= 3 ? argv[1] : "";
    if (mode != "--check" && mode != "--update") {
        std::cerr << "usage: readme_examples --check|--update PAGE.md...\n";
        return 2;
    }
    int differences = 0;
    for (int i = 2; i < argc; ++i) {
        const int page = CheckPage(argv[i], mode == "--update");
        if (page < 0)
            return 2;
        differences += page;
    }
    if (differences > 0) {
        std::cerr << differences
                  << " examples differ from what the programs do now; tools/readme-examples writes fresh ones\n";
        return 1;
    }
    return 0;
}
