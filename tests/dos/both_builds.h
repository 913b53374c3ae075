#pragma once

// One scenario run by both builds: the Linux program in a pseudo-terminal on a drive directory, the
// .COM program under DOSBox on a FAT image, both drives set up alike; then their screens side by side.

#include "dos_machine.h"
#include "support/files.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace dostest {

struct LinuxRun {
    bool started = false;
    std::string failure;
    bool waited = false; // it waited for a key before it ended
    std::vector<std::string> waitRows;
    int waitCursorRow = 0, waitCursorColumn = 0;
    std::vector<std::string> rows;
    std::vector<std::string> scrolledOff; // the rows that left the top, oldest first
    int cursorRow = 0, cursorColumn = 0;
    int exitCode = -1;
    std::string standardOutput; // when redirected
};

struct Program {
    const char* dosName;   // on drive D:
    const char* linuxPath; // the Linux build
};
extern const Program Schijfdemo, Dirlijst, Testbestand;

// Rows (counted from 0) that differ between the builds for a reason that belongs to the platform.
struct NamedRows {
    int first, last;
    std::string reason;
};

struct Scenario {
    Program program;
    std::vector<Entry> drive;
    Keys keys = {}; // after the first wait for a key; with none, that wait gets Ctrl-Break
    std::vector<NamedRows> differences = {};
    std::string standardOutputFile = {}; // redirect standard output of both to this file
    int rows = 25, columns = 80;         // 40 columns: mode 1 on DOS; 50 rows: the 8x8 font
    std::string directory = {};          // the current directory on C:; empty: the root
    bool noDriveC = false;               // the drive is D: and there is no C:
    std::vector<std::string> arguments = {}; // given to both; on DOS the tail is these after blanks
    std::vector<std::pair<std::string, std::string>> environment = {}; // DOSBox's SET, Linux's environment
    std::string dosOptions = {}; // KEYRUN.COM's, added: R records the int 21h calls
    // The Linux build runs first, with drive C: a copy of DOSBox's image (a volume drive), not a
    // drive directory; then DOSBox on its own image.
    bool linuxOnImage = false;
};

struct BothRuns {
    DosRun dos;
    LinuxRun linux;
    std::string hostDrive; // the Linux build's drive: a directory, or the image it ran on
};

class BothBuilds {
  public:
    explicit BothBuilds(DiskLayout layout = DiskLayout::HardDisk) : dos_(layout) {}
    // The scenario's drive is put on both at the first run, unless Prepare did so before.
    BothRuns Run(const Scenario& scenario);
    void Prepare(const std::vector<Entry>& entries);
    DosMachine& Dos() { return dos_; }
    const std::string& HostDrive() const { return host_.path(); }
    void PutOnHost(const std::vector<Entry>& entries);

  private:
    LinuxRun RunLinux(const Scenario& scenario, const std::string& drive);
    DosMachine dos_;
    testfiles::ScratchDirectory host_;
    testfiles::ScratchDirectory outputs_;
    bool put_ = false;
};

// A row of the Linux build's screen as DOSBox is expected to show it.
struct ExpectedRow {
    std::string text = {};
    std::string reason = {}; // why it is not the Linux row itself; empty when it is
    bool anyText = false;    // DOSBox's row may hold anything (the reason says why)
};
// Turns everything the Linux build showed (the rows scrolled off the top first) into the rows
// expected of DOSBox, for differences that add or remove rows.
using Adjustment = std::function<std::vector<ExpectedRow>(const std::vector<std::string>& transcript)>;

// Row for row; a failure shows both screens side by side.
testing::AssertionResult MatchesScreen(const std::vector<ExpectedRow>& expected,
                                       const std::vector<std::string>& dos);
// Row for row, except the named rows.
testing::AssertionResult SameScreens(const std::vector<std::string>& linux,
                                     const std::vector<std::string>& dos,
                                     const std::vector<NamedRows>& differences = {});
// Both runs ended, with the same exit code and the same final screen and cursor.
testing::AssertionResult SameOutcome(const BothRuns& runs, const std::vector<NamedRows>& differences = {});
testing::AssertionResult SameOutcome(const BothRuns& runs, const Adjustment& adjustment);

} // namespace dostest
