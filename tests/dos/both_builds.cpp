/*
 * Runs one scenario on the DOS build and on the Linux build and checks that both end alike.
 * Prepare puts the same entries on the DOS drive and in a host directory, Run starts both programs
 * and collects a BothRuns, and SameOutcome turns the Linux screen into the rows expected of DOS.
 * SameEnd then compares screen, interrupt vectors, exit code and cursor, with MatchesScreen
 * drawing the two screens side by side when they differ. Rows known to differ are either named
 * with a reason or rewritten by an Adjustment.
 */
#include "both_builds.h"

#include "harness/programs.h"
#include "harness/terminal_session.h"

#include <algorithm>
#include <sstream>
#include <thread>

namespace dostest {

// DOS allows eight characters before the dot, so the longer program names are cut: schijfdemo
// becomes SCHIJFDE.
const Program Schijfdemo{"SCHIJFDE.COM", SCHIJFDEMO_PATH};
const Program Dirlijst{"DIRLIJST.COM", DIRLIJST_PATH};
const Program Testbestand{"TESTBEST.COM", TESTBESTAND_PATH};

namespace {

// Only the separators change: TEST\A.DAT under /tmp/x becomes /tmp/x/TEST/A.DAT, with upper and
// lower case kept. An empty DOS path gives the root itself.
std::string HostPath(const std::string& root, const std::string& dosPath) {
    std::string path = root + "/";
    for (char c : dosPath)
        path += c == '\\' ? '/' : c;
    return path;
}

// Both ends of a range count, and the first range that holds the row wins. The result points into
// differences and is valid only as long as that vector is unchanged.
const NamedRows* Named(const std::vector<NamedRows>& differences, int row) {
    for (const NamedRows& named : differences)
        if (row >= named.first && row <= named.last)
            return &named;
    return nullptr;
}

// Display width of a UTF-8 row: one column per code point.
size_t Columns(const std::string& text) {
    size_t n = 0;
    // Bytes of the form 10xxxxxx continue a code point and are not counted, so the two bytes of an
    // é add one column.
    for (unsigned char c : text)
        n += (c & 0xC0) != 0x80;
    return n;
}

} // namespace

// Setting put_ keeps Run from filling the drives again. A test that calls this itself therefore
// runs on these entries, and scenario.drive is not used.
void BothBuilds::Prepare(const std::vector<Entry>& entries) {
    dos_.Put(entries);
    PutOnHost(entries);
    put_ = true;
}

void BothBuilds::PutOnHost(const std::vector<Entry>& entries) {
    for (const Entry& entry : entries) {
        const std::string path = HostPath(host_.path(), entry.path);
        // Attributes of 0 are passed on as 0. Otherwise the directory bit 0x10 or the archive bit
        // 0x20 is added, so a hidden file with 0x02 becomes 0x22.
        MakeOnHost(path, entry, entry.attributes ? entry.attributes | (entry.directory ? 0x10u : 0x20u) : 0u);
    }
}

// The drive is either the host directory or a volume image. An image is a file and cannot be a
// working directory, so that run starts in the outputs directory.
LinuxRun BothBuilds::RunLinux(const Scenario& scenario, const std::string& drive) {
    LinuxRun run;
    e2e::RunOptions options;
    options.program = scenario.program.linuxPath;
    options.workingDirectory = drive == host_.path() ? HostPath(host_.path(), scenario.directory) : outputs_.path();
    options.environment = {{scenario.noDriveC ? "DOS_DRIVE_D" : "DOS_DRIVE_C", drive}};
    options.environment.insert(options.environment.end(), scenario.environment.begin(), scenario.environment.end());
    options.arguments = scenario.arguments;
    options.rows = scenario.rows;
    options.columns = scenario.columns;
    if (!scenario.standardOutputFile.empty())
        options.standardOutputFile = outputs_ / scenario.standardOutputFile;
    e2e::TerminalSession session(options);
    if (!session.Started()) {
        run.failure = session.Started().message();
        return run;
    }
    run.started = true;
    // A program that never waits for input gets no keys and goes straight on to the wait for its
    // exit. The screen at the first wait is kept apart, since the keys will change it.
    if (session.WaitForInputWait()) {
        run.waited = true;
        run.waitRows = e2e::Rows(session);
        run.waitCursorRow = session.Cursor().row;
        run.waitCursorColumn = session.Cursor().column;
        // Without keys in the scenario nothing would end the wait for input, so the interrupt key
        // does.
        if (scenario.keys.List().empty())
            session.PressInterruptKey();
        // One key at a time, each read before the next, as a person types: on the terminal an Esc
        // followed at once by more bytes would be the start of an escape sequence.
        for (const Keys::Key& key : scenario.keys.List()) {
            if (!session.Running())
                break;
            // An empty terminal text stands for the interrupt key. Keys listed after it are not
            // sent.
            if (key.terminal.empty()) {
                session.PressInterruptKey();
                break;
            }
            // The result of the wait below is dropped on purpose: this key may end the program
            // instead of leading to another wait, which the Running test at the top of the loop
            // picks up.
            session.Type(key.terminal);
            // Esc is told from an escape sequence by the pause after it. The short pause after every
            // other key lets the program take it before the wait below looks: a program that has not
            // yet been scheduled also sits blocked on the terminal.
            std::this_thread::sleep_for(std::chrono::milliseconds(key.terminal == "\x1b" ? 120 : 10));
            (void)session.WaitForInputWait(std::chrono::milliseconds(5000));
        }
    }
    // The final rows and cursor are read only after the exit, so no output is still to come. On
    // failure they stay unset and failure says why.
    if (auto ended = session.WaitForExit(); !ended) {
        run.failure = ended.message();
        return run;
    }
    run.rows = e2e::Rows(session);
    run.scrolledOff = session.screen().ScrolledOff();
    run.cursorRow = session.Cursor().row;
    run.cursorColumn = session.Cursor().column;
    run.exitCode = session.ExitCode();
    if (!scenario.standardOutputFile.empty())
        run.standardOutput = testfiles::ReadFile(outputs_ / scenario.standardOutputFile).value_or("");
    return run;
}

BothRuns BothBuilds::Run(const Scenario& scenario) {
    if (!put_)
        Prepare(scenario.drive);
    BothRuns runs;
    runs.hostDrive = host_.path();
    RunRequest request{scenario.program.dosName, scenario.keys, scenario.standardOutputFile};
    request.directory = scenario.directory;
    request.withoutDriveC = scenario.noDriveC;
    // Each argument gets a space in front, the first one too: a and b make the tail " a b".
    for (const std::string& argument : scenario.arguments)
        request.tail += " " + argument;
    request.environment = scenario.environment;
    // This one assigns and the next ones append, so it has to come first. The scenario's own
    // options end up last.
    if (scenario.columns == 40)
        request.options = "M01";
    if (scenario.rows == 50)
        request.options += "M03L";
    request.options += scenario.dosOptions;
    // Linux works on a copy of the DOS image, so its writes do not reach the DOS side. The copy is
    // made before dos_.Run and so holds nothing from this DOS run.
    if (scenario.linuxOnImage) {
        runs.hostDrive = outputs_ / "volume.img";
        std::optional<std::string> image = testfiles::ReadFile(dos_.Image());
        testfiles::WriteFile(runs.hostDrive, image.value_or(""));
        runs.linux = RunLinux(scenario, runs.hostDrive);
        runs.dos = dos_.Run(request);
        return runs;
    }
    runs.dos = dos_.Run(request);
    runs.linux = RunLinux(scenario, host_.path());
    return runs;
}

// Compares up to the longer of the two screens, filling the shorter one with empty rows. A reason
// alone does not excuse a row: its text is still compared unless anyText is set. A mismatch
// overwrites the ~ mark with *, and the table appears only on failure.
testing::AssertionResult MatchesScreen(const std::vector<ExpectedRow>& expected,
                                       const std::vector<std::string>& dos) {
    bool same = true;
    std::ostringstream table;
    table << "row  " << std::string(80, ' ').replace(0, 5, "Linux") << " | DOSBox\n";
    const size_t rows = std::max(expected.size(), dos.size());
    std::vector<std::string> reasons;
    for (size_t row = 0; row < rows; ++row) {
        const ExpectedRow left = row < expected.size() ? expected[row] : ExpectedRow{};
        const std::string right = row < dos.size() ? dos[row] : "";
        char mark = ' ';
        if (!left.reason.empty()) {
            mark = '~';
            // A reason shared by several rows is listed once under the table.
            if (std::find(reasons.begin(), reasons.end(), left.reason) == reasons.end())
                reasons.push_back(left.reason);
        }
        if (!left.anyText && left.text != right) {
            mark = '*';
            same = false;
        }
        // Padding counts columns rather than bytes, so that the DOS side lines up after accented
        // text. The min keeps the unsigned subtraction from wrapping on rows wider than 80.
        table << (row < 10 ? " " : "") << row << " " << mark << " " << left.text
              << std::string(80 - std::min<size_t>(80, Columns(left.text)), ' ') << " | " << right << "\n";
    }
    table << "(* differs; ~ expected to differ from the Linux row, for the reason below)\n";
    for (const std::string& reason : reasons)
        table << "~ " << reason << "\n";
    if (same)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "the screens differ:\n" << table.str();
}

testing::AssertionResult SameScreens(const std::vector<std::string>& linux,
                                     const std::vector<std::string>& dos,
                                     const std::vector<NamedRows>& differences) {
    std::vector<ExpectedRow> expected;
    for (size_t row = 0; row < linux.size(); ++row) {
        // A named row gets anyText along with its reason, so it is marked but its text is not
        // compared.
        const NamedRows* named = Named(differences, int(row));
        expected.push_back({linux[row], named ? named->reason : "", named != nullptr});
    }
    return MatchesScreen(expected, dos);
}

namespace {

// Failed runs are reported first, because their screens would only give a misleading difference.
// The cursor row is a parameter since an adjustment can move it; the column always comes from the
// Linux run.
testing::AssertionResult SameEnd(const BothRuns& runs, const std::vector<ExpectedRow>& expected,
                                 int cursorRow) {
    if (!runs.dos.ran)
        return testing::AssertionFailure() << "the DOS run failed: " << runs.dos.failure;
    if (!runs.linux.started || !runs.linux.failure.empty())
        return testing::AssertionFailure() << "the Linux run failed: " << runs.linux.failure;
    if (auto same = MatchesScreen(expected, runs.dos.screen.rows); !same)
        return same;
    if (runs.dos.vectorsChanged)
        return testing::AssertionFailure() << "the DOS program left interrupt vectors changed (bits "
                                           << runs.dos.vectorsChanged << " of 00h, 1Bh, 23h, 24h)";
    if (runs.linux.exitCode != runs.dos.exitCode)
        return testing::AssertionFailure()
               << "exit codes differ: Linux " << runs.linux.exitCode << ", DOS " << runs.dos.exitCode;
    if (cursorRow != runs.dos.screen.cursorRow || runs.linux.cursorColumn != runs.dos.screen.cursorColumn)
        return testing::AssertionFailure()
               << "cursors differ: Linux " << cursorRow << "," << runs.linux.cursorColumn << ", DOS "
               << runs.dos.screen.cursorRow << "," << runs.dos.screen.cursorColumn;
    return testing::AssertionSuccess();
}

} // namespace

testing::AssertionResult SameOutcome(const BothRuns& runs, const std::vector<NamedRows>& differences) {
    std::vector<ExpectedRow> expected;
    for (size_t row = 0; row < runs.linux.rows.size(); ++row) {
        const NamedRows* named = Named(differences, int(row));
        expected.push_back({runs.linux.rows[row], named ? named->reason : "", named != nullptr});
    }
    return SameEnd(runs, expected, runs.linux.cursorRow);
}

// The rows up to the cursor's are adjusted; below it the screen stays blank.
testing::AssertionResult SameOutcome(const BothRuns& runs, const Adjustment& adjustment) {
    // Without rows the range up to the cursor below would run past the end of the vector.
    if (runs.linux.rows.empty())
        return SameEnd(runs, {}, runs.linux.cursorRow);
    // Lines that scrolled off go in front, so the adjustment sees the whole output: 3 scrolled
    // lines and a cursor on row 24 make 28 lines.
    std::vector<std::string> transcript = runs.linux.scrolledOff;
    transcript.insert(transcript.end(), runs.linux.rows.begin(),
                      runs.linux.rows.begin() + runs.linux.cursorRow + 1);
    std::vector<ExpectedRow> expected = adjustment(transcript);
    const size_t rows = runs.linux.rows.size();
    // Imitates scrolling: if the adjustment returns 27 lines for a 25-row screen, the first 2 drop
    // off and the cursor is on row 24.
    if (expected.size() > rows)
        expected.erase(expected.begin(), expected.end() - long(rows));
    // Taken before the resize, while the last element is still the cursor's line. With 10 lines
    // left the cursor is on row 9, and the resize then adds 15 rows below it.
    const int cursorRow = int(expected.size()) - 1;
    expected.resize(rows);
    return SameEnd(runs, expected, cursorRow);
}

} // namespace dostest
