// The trace file and its lines. One line at a time is being built (the program has one thread); the
// stop from a signal handler builds its own lines in buffers of their own, so that a call's line
// half made when the signal came does not mix with them.
#include "dosdiensten/host/trace/trace.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "dosdiensten/dos_numbers.h"
#include "dosdiensten/host/disk/handles.h"
#include "dosdiensten/host/process/setup_failure.h"
#include "dosdiensten/host/terminal/recording.h"
#include "dosdiensten/pc.h"

namespace host {

bool tracing = false;

namespace trace {

namespace {

int traceFd = -1;

uint16_t function;
TraceLine passedPart, resultPart, hostPart;
TraceLine line;
int hostError;

struct Screen {
    uint32_t characters = 0;
    int firstRow = -1, lastRow = -1; // rows with cells put, as they stand after the scrolls
    uint32_t scrolls = 0;
    bool cleared = false;
    pc::CellPosition cursor = {0, 0}; // at the last screen line
};
Screen screen;

volatile sig_atomic_t breakNoted;
volatile sig_atomic_t requestNoted; // the signal's number
bool breakWritten, requestWritten;  // for the line of the end

// 06h's characters, up to the next line; the stop message is some 33 of them.
uint8_t gathered[256];
size_t gatheredCount;
TraceLine screenLine;
TraceLine endLine; // the lines of the end, which may come from a signal handler

void WriteOut(const TraceLine& text) {
    const char* data = text.Data();
    size_t left = text.Size();
    while (left > 0 && traceFd >= 0) {
        const ssize_t written = write(traceFd, data, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return; // a trace that cannot be written changes nothing of the run
        data += written;
        left -= static_cast<size_t>(written);
    }
}

void StartLine(TraceLine& into, uint16_t number, const char* name) {
    into.Clear();
    if (number != 0)
        into.Hex(number, 2);
    into.Column(kNameColumn).Text(name);
}

void FinishLine(TraceLine& into, const TraceLine& what, const TraceLine& outcome, const TraceLine& onHost) {
    into.Column(kPassedColumn).Append(what);
    if (!outcome.Empty() || !onHost.Empty())
        into.Column(kResultColumn).Append(outcome);
    if (!onHost.Empty())
        into.Column(kHostColumn).Append(onHost);
    into.Character('\n');
    WriteOut(into);
}

// Text in quotes, CR and LF by their names beside it.
void WriteCharacters(TraceLine& into, const uint8_t* text, size_t count) {
    for (size_t at = 0; at < count;) {
        if (at > 0)
            into.Character(' ');
        if (text[at] == '\r' || text[at] == '\n') {
            into.Text(text[at] == '\r' ? "CR" : "LF");
            ++at;
            continue;
        }
        size_t end = at;
        while (end < count && text[end] != '\r' && text[end] != '\n')
            ++end;
        into.Quoted(text + at, end - at);
        at = end;
    }
}

// What came before the next line: Ctrl-Break or a request to end noted by a handler, and 06h's
// characters.
void WritePending(TraceLine& into) {
    if (breakNoted) {
        breakNoted = 0;
        breakWritten = true;
        into.Clear();
        into.Column(kNameColumn).Text("Ctrl-Break");
        into.Column(kPassedColumn).Text("SIGINT, the terminal's interrupt key");
        into.Character('\n');
        WriteOut(into);
    }
    if (requestNoted) {
        const int signal = requestNoted;
        requestNoted = 0;
        requestWritten = true;
        into.Clear();
        into.Column(kNameColumn).Text("request to end");
        into.Column(kPassedColumn)
            .Text(signal == SIGHUP   ? "SIGHUP"
                  : signal == SIGINT ? "SIGINT"
                                     : "SIGTERM");
        into.Text(", the operating system's Ctrl-C");
        into.Character('\n');
        WriteOut(into);
    }
    if (gatheredCount > 0) {
        StartLine(into, msdos::kWriteCharacter, msdos::FunctionName(msdos::kWriteCharacter));
        into.Column(kPassedColumn);
        WriteCharacters(into, gathered, gatheredCount);
        into.Column(kResultColumn)
            .Decimal(static_cast<int64_t>(gatheredCount))
            .Text(" calls, a character each");
        into.Column(kHostColumn).Text("write fd 1, a byte each");
        into.Character('\n');
        WriteOut(into);
        gatheredCount = 0;
    }
}

void WriteHeader() {
    line.Clear();
    line.Text("# ").Text(program_invocation_short_name);
    line.Text(": every MS-DOS function call, one line each as it returns\n");
    WriteOut(line);
    line.Clear();
    line.Text("# func").Column(kNameColumn).Text("name");
    line.Column(kPassedColumn).Text("what the program passed");
    line.Column(kResultColumn).Text("what came back");
    line.Column(kHostColumn).Text("what the host did\n");
    WriteOut(line);
}

// Makes the file anew; false when it cannot be made (errno says why).
bool Open(const char* path) {
    const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    traceFd = AboveStandardHandles(fd);
    tracing = traceFd >= 0;
    if (tracing)
        WriteHeader();
    return tracing;
}

} // namespace

void OpenFromEnvironment() {
    const char* path = getenv("DOSDIENSTEN_TRACE");
    if (path == nullptr || path[0] == 0)
        return;
    if (!Open(path)) {
        const int error = errno;
        line.Clear();
        line.Text("the trace file DOSDIENSTEN_TRACE=").Text(path, strnlen(path, 4096));
        line.Text(" cannot be made").Character(0);
        EndOnSetUpFailure(line.Data(), error);
    }
}

void Begin(uint16_t number) {
    recorder::Mark(number);
    function = number;
    passedPart.Clear();
    resultPart.Clear();
    hostPart.Clear();
    hostError = 0;
}

TraceLine& Passed() {
    return passedPart;
}
TraceLine& Result() {
    return resultPart;
}
TraceLine& Host() {
    return hostPart;
}

void End() {
    WritePending(line);
    StartLine(line, function, msdos::FunctionName(function));
    FinishLine(line, passedPart, resultPart, hostPart);
}

void WriteCritical(uint16_t error) {
    WritePending(screenLine);
    screenLine.Clear();
    screenLine.Column(kNameColumn).Text("critical error");
    screenLine.Column(kPassedColumn).Decimal(error);
    if (const char* name = msdos::ErrorName(error))
        screenLine.Character(' ').Text(name);
    screenLine.Column(kResultColumn).Text("the call fails, no prompt\n");
    WriteOut(screenLine);
}

int HostError() {
    return hostError;
}

void NoteHostErrorSlow(int hostErrno) {
    if (hostErrno != 0)
        hostError = hostErrno;
}

void NoteCellsSlow(uint8_t row, uint8_t count) {
    screen.characters += count;
    if (screen.firstRow < 0 || row < screen.firstRow)
        screen.firstRow = row;
    if (row > screen.lastRow)
        screen.lastRow = row;
}

void NoteScrollSlow() {
    ++screen.scrolls;
    if (screen.firstRow > 0)
        --screen.firstRow;
    if (screen.lastRow > 0)
        --screen.lastRow;
}

void NoteClearedSlow() {
    screen.cleared = true;
    screen.characters = 0;
    screen.firstRow = screen.lastRow = -1;
}

void NoteShownSlow() {
    const pc::CellPosition cursor = pc::ReadCursor();
    const bool moved = cursor.row != screen.cursor.row || cursor.column != screen.cursor.column;
    if (!screen.cleared && screen.characters == 0 && screen.scrolls == 0 && !moved)
        return;
    TraceLine& into = screenLine;
    WritePending(into);
    into.Clear();
    into.Column(kNameColumn).Text("screen");
    into.Column(kPassedColumn);
    if (screen.cleared)
        into.Text(screen.characters > 0 ? "cleared, " : "cleared");
    if (screen.characters > 0 || !screen.cleared) {
        into.Decimal(screen.characters).Text(screen.characters == 1 ? " character" : " characters");
        if (screen.firstRow >= 0) {
            into.Text(screen.firstRow == screen.lastRow ? " on row " : " on rows ")
                .Decimal(screen.firstRow + 1);
            if (screen.lastRow != screen.firstRow)
                into.Character('-').Decimal(screen.lastRow + 1);
        }
    }
    if (screen.scrolls > 0)
        into.Text(", scrolled ").Decimal(screen.scrolls);
    into.Column(kResultColumn).Text("cursor at row ").Decimal(cursor.row + 1);
    into.Text(", column ").Decimal(cursor.column + 1).Character('\n');
    WriteOut(into);
    screen = Screen{};
    screen.cursor = cursor;
}

void NoteBreak() {
    if (tracing)
        breakNoted = 1;
}

void NoteRequestToEnd(int signal) {
    if (tracing)
        requestNoted = signal;
}

void GatherCharacter(uint8_t character) {
    if (gatheredCount == 0)
        recorder::Mark(msdos::kWriteCharacter);
    if (gatheredCount < sizeof gathered)
        gathered[gatheredCount++] = character;
}

void WriteEnd(uint8_t returnCode) {
    recorder::Mark(msdos::kTerminate);
    const bool stopped = gatheredCount > 0;
    TraceLine& into = endLine;
    WritePending(into);
    StartLine(into, msdos::kTerminate, msdos::FunctionName(msdos::kTerminate));
    into.Column(kPassedColumn).Text("return code ").Decimal(returnCode);
    into.Column(kResultColumn).Text("the run ends");
    if (stopped)
        into.Text(" after its stop");
    else if (breakWritten)
        into.Text(" after Ctrl-Break");
    else if (requestWritten)
        into.Text(" as asked");
    else if (returnCode == 0)
        into.Text(" normally");
    into.Column(kHostColumn).Text("_exit(").Decimal(returnCode).Text(")\n");
    WriteOut(into);
}

} // namespace trace
} // namespace host
