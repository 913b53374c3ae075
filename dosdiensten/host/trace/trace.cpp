// The trace file and its lines. One call's lines are being built at a time (the program has one
// thread); the stop from a signal handler builds its own lines in buffers of their own, so that a
// call's line half made when the signal came does not mix with them.
#include "dosdiensten/host/trace/trace.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "dosdiensten/dos_numbers.h"
#include "dosdiensten/host/system/descriptors.h"
#include "dosdiensten/host/system/setup_failure.h"
#include "dosdiensten/host/trace/system_calls.h"
#include "dosdiensten/pc.h"
#include "dosdiensten/trace/call_failure.h"
#include "dosdiensten/trace/call_lines.h"
#include "dosdiensten/trace/call_watch.h"

namespace host {

// Writes a text trace of the MS-DOS calls and, below each, the host system calls made for it. A
// watcher's Starting opens a call with Begin; sys::ReportSlow keeps the host calls reported
// meanwhile, folding repeats; Ended adds the result, and End writes the call's line with the kept
// host lines under it. The buffers are shared by all these steps, so a Begin needs its End before
// the next call. Signals, gathered characters and screen changes are only noted when they happen
// and are written later as lines of their own. DOSDIENSTEN_FAIL's rules use the same watcher hook,
// with or without a trace.
bool tracing = false;

namespace trace {

namespace {

int traceFd = -1;
void (*callMarker)(uint16_t) = nullptr;

void MarkCall(uint16_t number) {
    if (callMarker != nullptr)
        callMarker(number);
}

uint16_t function;
bool inCall;      // between Begin and End
bool headWritten; // the call's line is out, without its result: its host lines did not fit below
bool hostLineKept; // a host call or the layer's reason under the call
// Kept apart until End, because the layout of a call's line depends on the length of its result,
// and because ReportSlow uses `line` as scratch space while the call runs.
TraceLine passedPart, resultPart, registersIn, registersOut;
bool registers; // DOSDIENSTEN_TRACE_REGISTERS: each call in registers too
// The area last set by the program, null until then. Only the pointer is kept, so PutResult is
// handed whatever the area holds when a call ends.
const SearchRecord* searchArea;
TraceLine line;

// The host's lines of the call in progress, written below its line at its end; the last one kept
// apart while the next may repeat it.
char hostLines[32768];
size_t hostLinesLength;
TraceLine pendingCall, pendingResult, reportLine, outcomeLine;
// How many times in a row pendingCall was made; at 0 the contents of pendingCall and pendingResult
// mean nothing.
uint32_t pendingCount;

// What changed on the screen since the last screen line. Rows count from 0 and -1 means that no
// cells were put; NoteShownSlow adds 1 for the reader and then starts anew, carrying over only the
// cursor.
struct Screen {
    uint32_t characters = 0;
    int firstRow = -1, lastRow = -1; // rows with cells put, as they stand after the scrolls
    uint32_t scrolls = 0;
    bool cleared = false;
    pc::CellPosition cursor = {0, 0}; // at the last screen line
};
Screen screen;

// Handlers only set these two; the lines are written later by WritePending, in the normal flow or
// at the end of the run. The type makes each store a single step that a signal cannot split.
volatile sig_atomic_t breakNoted;
volatile sig_atomic_t requestNoted; // the signal's number
bool breakWritten, requestWritten;  // for the line of the end

// 06h's characters, up to the next line; the stop message is some 33 of them.
uint8_t gathered[256];
size_t gatheredCount;
TraceLine screenLine;
TraceLine endLine, exitLine; // the lines of the end, which may come from a signal handler

// The host paths of the layer's descriptors, as the calls that made them named them: the tracer
// asks the host nothing.
// All zeros at the start (no slot in use), so that the table costs no page until it is used.
struct KnownDescriptor {
    bool used;
    int fd;
    char path[PATH_MAX];
};
KnownDescriptor known[48];

void WriteBytes(const char* data, size_t count) {
    // A trace that cannot be written changes nothing of the run.
    if (traceFd >= 0)
        (void)WriteAll(traceFd, data, count);
}

// Where the piece of a line that starts at `at` ends: at most `room` characters, at a blank where
// one is in its second half, so that a long path wraps and a result stays whole.
size_t PieceEnd(const char* data, size_t at, size_t size, size_t room) {
    // With a room of 10, "abcdef ghijklmnop" runs to 10 characters; the blank at index 6 is the
    // 7th character, past the half, so the piece ends at 6 and is "abcdef". A blank in the first
    // half is passed over, since breaking there would leave a very short line.
    size_t end = at, characters = 0, blank = 0;
    // A byte of the form 10xxxxxx continues a UTF-8 character. It is taken even when the room is
    // used up, so that no character is split over two lines, and it is not counted as a column.
    while (end < size && (characters < room || (static_cast<uint8_t>(data[end]) & 0xC0) == 0x80)) {
        if ((static_cast<uint8_t>(data[end]) & 0xC0) != 0x80)
            ++characters;
        if (data[end] == ' ' && characters > room / 2)
            blank = end;
        ++end;
    }
    // When the end of the text was reached, everything fits and no blank matters. A blank must lie
    // beyond `at`, or the caller would get an empty piece and make no progress.
    return end < size && blank > at ? blank : end;
}

// The line, in pieces of at most kWidth characters: the rest of a long one goes on below, indented.
void WriteOut(const TraceLine& text, int indent = kHostArgumentsColumn) {
    const char* data = text.Data();
    size_t size = text.Size();
    if (size > 0 && data[size - 1] == '\n')
        --size;
    size_t at = 0;
    size_t room = kWidth;
    bool first = true;
    // The test of `first` lets an empty text through once, so that it still gives one empty line.
    while (first || at < size) {
        const size_t end = PieceEnd(data, at, size, room);
        // One write a line: its indent, its piece (at most kWidth characters of up to 4 bytes), LF.
        char piece[kWidth * 5 + 1];
        size_t length = 0;
        if (!first) {
            memset(piece, ' ', static_cast<size_t>(indent));
            length = static_cast<size_t>(indent);
        }
        const size_t bytes = end - at < sizeof piece - length - 1 ? end - at : sizeof piece - length - 1;
        memcpy(piece + length, data + at, bytes);
        length += bytes;
        piece[length++] = '\n';
        WriteBytes(piece, length);
        // The blank at which the line was broken is dropped, as the line break takes its place; a
        // piece cut in the middle of a word loses nothing.
        at = end < size && data[end] == ' ' ? end + 1 : end;
        first = false;
        // Later pieces have the indent in front of them, so their room is smaller and they end at
        // the same right edge as the first.
        room = static_cast<size_t>(kWidth - indent);
    }
}

// Number 0 leaves the function column blank and gives the name alone.
void StartLine(TraceLine& into, uint16_t number, const char* name) {
    into.Clear();
    if (number != 0)
        into.Hex(number, 2);
    into.Column(kNameColumn).Text(name);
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
        // Cleared before the line is written, so that an interrupt arriving during the write is
        // noted again and gets its own line next time. breakWritten stays set, for WriteEnd to
        // give the reason of the end.
        breakNoted = 0;
        breakWritten = true;
        into.Clear();
        into.Column(kNameColumn).Text("Ctrl-Break");
        into.Column(kPassedColumn).Text("SIGINT, the terminal's interrupt key");
        WriteOut(into);
    }
    if (requestNoted) {
        // Copied first, because the signal's number is still needed for its name after the note is
        // cleared.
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
        WriteOut(into);
    }
    if (gatheredCount > 0) {
        StartLine(into, msdos::kWriteCharacter, msdos::FunctionName(msdos::kWriteCharacter));
        into.Column(kPassedColumn);
        WriteCharacters(into, gathered, gatheredCount);
        into.Text("  ").Decimal(static_cast<int64_t>(gatheredCount)).Text(" calls");
        WriteOut(into, kPassedColumn);
        into.Clear();
        // Made up from the count and not from reports: 06h is gathered without a Begin, so
        // ReportSlow has no call under which to keep its writes. With 33 characters it ends in "=
        // 1 x33".
        into.Column(kHostColumn).Text("write").Column(kHostArgumentsColumn).Text("fd 1, a byte each = 1");
        into.Text(" x").Decimal(static_cast<int64_t>(gatheredCount));
        WriteOut(into);
        gatheredCount = 0;
    }
}

void WriteHeader() {
    line.Clear();
    line.Text("# ").Text(program_invocation_short_name);
    line.Text(": every MS-DOS function call, and under it what the host did for it");
    WriteOut(line);
    line.Clear();
    line.Text("# func").Column(kNameColumn).Text("name");
    line.Column(kPassedColumn).Text("what the program passed");
    line.Column(kResultColumn).Text("what came back");
    WriteOut(line);
}

// What the drive table hands the trace: a name's place, the current drive.
dostrace::PutPlace putPlace = nullptr;
// Null until HandPlaces is called; Ended then passes 0 for the drive.
uint8_t (*currentDrive)() = nullptr;

// Where the layer made no host call for a call, why.
const char* WithoutHostCall(uint16_t number) {
    switch (number) {
    case msdos::kSelectDrive:
    case msdos::kCurrentDrive:
        return "no host call: the layer keeps the current drive";
    case msdos::kGetCurrentDirectory:
        return "no host call: the layer keeps the current directories";
    case msdos::kSetTransferArea:
        return "no host call: the layer keeps where a search writes";
    case msdos::kFindNext:
        return "no host call: the rest of what 4Eh read holds no more";
    case msdos::kGetDate:
    case msdos::kGetTime:
        return "no host call on a drive: the clock";
    case msdos::kGetVersion:
        return "no host call: the layer's fixed version";
    default:
        return "no host call";
    }
}

// DOSDIENSTEN_FAIL: the calls failed on purpose, and what the one in progress was given.
dostrace::CallFailer failer;
bool failing = false;
// Set by Starting and read again by Ended, which marks the result and then empties it, so that one
// call's injected answer does not mark the next.
msdos::CallAnswer injected;

void KeepHostLine(const TraceLine& text);
void FlushPendingHostLine();

// The line under an injected call's: what it was made to answer instead of the host.
void NoteInjected(const msdos::CallRegisters& in) {
    reportLine.Clear();
    reportLine.Column(kHostColumn).Text("injected").Column(kHostArgumentsColumn).Text("DOSDIENSTEN_FAIL: ");
    if (injected.error != msdos::kNoError) {
        reportLine.Text("error ").Decimal(injected.error).Text(", the host's function not run");
    } else if (injected.shortCount == 0 || in.cx == 0) {
        reportLine.Text("short: no byte of ").Decimal(in.cx).Text(" moves, the host's function not run");
    } else {
        const uint16_t moved = injected.shortCount < in.cx ? static_cast<uint16_t>(injected.shortCount) : in.cx;
        reportLine.Text("short: the first ").Decimal(moved).Text(" of ").Decimal(in.cx).Text(" bytes at most");
    }
    FlushPendingHostLine();
    KeepHostLine(reportLine);
}

// The trace as the watcher of every MS-DOS call: its line from its registers, its start marked
// before the layer does anything for it.
class TraceWatcher final : public msdos::CallWatcher {
  public:
    msdos::CallAnswer Starting(uint16_t number, const msdos::CallRegisters& in) override {
        // 06h comes once for each character, so its calls are gathered into one line; Ended passes
        // over them in the same way.
        if (number == msdos::kWriteCharacter) {
            GatherCharacter(static_cast<uint8_t>(in.dx));
            return {};
        }
        // The end of the run is written here, before the layer acts on the call, since there may
        // be no Ended after it. The return code is the low byte of AX: an AX ending in 01h gives
        // 1.
        if (number == msdos::kTerminate) {
            WriteEnd(static_cast<uint8_t>(in.ax));
            return {};
        }
        // Begin has to come first: it empties passedPart, which PutPassed then fills.
        Begin(number);
        dostrace::PutPassed(passedPart, number, in, putPlace);
        if (registers) {
            registersIn.Clear();
            registersIn.Column(kHostColumn).Text("in").Column(kHostArgumentsColumn);
            dostrace::PutRegistersIn(registersIn, number, in);
        }
        injected = failing ? failer.Decide(number) : msdos::CallAnswer{};
        if (injected.Injected())
            NoteInjected(in);
        return injected;
    }

    void Ended(uint16_t number, const msdos::CallRegisters& in, const msdos::CallRegisters& out) override {
        if (number == msdos::kWriteCharacter)
            return;
        // Remembered before PutResult, so that this call and the later searches are shown with the
        // new area.
        if (number == msdos::kSetTransferArea)
            searchArea = static_cast<const SearchRecord*>(in.dsdx);
        dostrace::PutResult(resultPart, number, out,
                            {searchArea, currentDrive != nullptr ? currentDrive() : uint8_t(0)});
        if (injected.Injected())
            resultPart.Text(" (injected)");
        injected = {};
        if (registers) {
            registersOut.Clear();
            registersOut.Column(kHostColumn).Text("out").Column(kHostArgumentsColumn);
            // False means there is nothing to show. The prepared column text is then removed, as
            // End writes the line only when it is not empty.
            if (!dostrace::PutRegistersOut(registersOut, number, out))
                registersOut.Clear();
        }
        // Carry means failure only for functions that report through it; for others the flag may
        // be set by chance, and AX would wrongly be read as an error.
        const bool fails = msdos::RegistersOf(number).carry && out.carry;
        // This has to stand before the test of HostLinesWritten: the critical line counts as a
        // host line, and without it the call could also be given a "no host call" reason.
        if (fails && out.ax >= msdos::kFirstCriticalError && out.ax <= msdos::kHardwareFailure)
            WriteCritical(out.ax);
        if (!HostLinesWritten())
            BecauseSlow(WithoutHostCall(number));
        End();
    }
};
TraceWatcher watcher;

// The watcher without a trace: the rules alone.
class FailWatcher final : public msdos::CallWatcher {
  public:
    msdos::CallAnswer Starting(uint16_t number, const msdos::CallRegisters&) override {
        return failer.Decide(number);
    }
    void Ended(uint16_t, const msdos::CallRegisters&, const msdos::CallRegisters&) override {}
};
FailWatcher failWatcher;

void StartWatching() {
    msdos::callWatcher = &watcher;
}

// Makes the file anew; false when it cannot be made (errno says why).
bool Open(const char* path) {
    const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    // From here on only the descriptor returned by AboveStandardHandles counts, and `tracing`
    // follows it, so a failure in this step leaves the trace off.
    traceFd = AboveStandardHandles(fd);
    tracing = traceFd >= 0;
    if (tracing) {
        const char* form = getenv("DOSDIENSTEN_TRACE_REGISTERS");
        // Unset, empty and exactly "0" mean no; anything else means yes, "00" and "no" included.
        registers = form != nullptr && form[0] != 0 && !(form[0] == '0' && form[1] == 0);
        // Written before the watcher is set, so that the header precedes the first call's line.
        WriteHeader();
        StartWatching();
    }
    return tracing;
}

// The host lines kept for the call, below its line.
void KeepHostLine(const TraceLine& text) {
    hostLineKept = true;
    if (hostLinesLength + text.Size() + 1 > sizeof hostLines) {
        // More than the call's room: its line goes out now, without its result, and the rest below.
        if (!headWritten) {
            StartLine(line, function, msdos::FunctionName(function));
            line.Column(kPassedColumn).Append(passedPart);
            WriteOut(line, kPassedColumn);
            headWritten = true;
        }
        // The head line has just gone out or went out earlier, so these lines already stand under
        // their call and the buffer can start again. End sees headWritten and gives the result on
        // a line of its own.
        WriteBytes(hostLines, hostLinesLength);
        hostLinesLength = 0;
    }
    // Wrapped here as WriteOut wraps, into the kept lines.
    const char* data = text.Data();
    size_t size = text.Size(), at = 0;
    size_t room = kWidth;
    bool first = true;
    while (first || at < size) {
        const size_t end = PieceEnd(data, at, size, room);
        if (!first) {
            memset(hostLines + hostLinesLength, ' ', kHostArgumentsColumn);
            hostLinesLength += kHostArgumentsColumn;
        }
        // Leaves room for the LF and for the indent of a further piece, so that the memset of the
        // next round cannot run past the buffer. A text that does not fit even in the emptied
        // buffer loses its rest.
        if (hostLinesLength + (end - at) + 1 + kHostArgumentsColumn > sizeof hostLines)
            break;
        memcpy(hostLines + hostLinesLength, data + at, end - at);
        hostLinesLength += end - at;
        hostLines[hostLinesLength++] = '\n';
        at = end < size && data[end] == ' ' ? end + 1 : end;
        first = false;
        room = kWidth - kHostArgumentsColumn;
    }
}

// Joins call, count and result: the same call made three times ends in " x3" and then its result.
// The line is built in reportLine, so a caller with a line of its own to put there flushes first
// and fills reportLine afterwards.
void FlushPendingHostLine() {
    if (pendingCount == 0)
        return;
    reportLine.Clear();
    reportLine.Append(pendingCall);
    if (pendingCount > 1)
        reportLine.Text(" x").Decimal(pendingCount);
    reportLine.Append(pendingResult);
    KeepHostLine(reportLine);
    pendingCount = 0;
}

// The slot that holds the descriptor's path, or -1.
int Slot(int fd) {
    for (int i = 0; i < static_cast<int>(sizeof known / sizeof known[0]); ++i)
        if (known[i].used && known[i].fd == fd)
            return i;
    return -1;
}

int FreeSlot() {
    for (int i = 0; i < static_cast<int>(sizeof known / sizeof known[0]); ++i)
        if (!known[i].used)
            return i;
    return -1;
}

const char* PathOf(int fd) {
    const int slot = Slot(fd);
    return slot >= 0 ? known[slot].path : nullptr;
}

void Forget(int fd) {
    if (const int slot = Slot(fd); slot >= 0)
        known[slot].used = false;
}

// Keeps the path under which `fd` was opened. "/srv/c" with "GAMES" gives "/srv/c/GAMES", with "."
// or no name "/srv/c" itself, and with "/tmp" just "/tmp"; a directory already ending in a slash
// gets no second one.
void Learn(int fd, const char* directory, const char* name) {
    // The host reuses descriptor numbers; dropping the old entry keeps each number in one slot at
    // most, which Slot relies on as it takes the first match.
    Forget(fd);
    const int slot = FreeSlot();
    // With the table full the path is not kept, and the descriptor is shown as "fd" and its
    // number.
    if (slot < 0)
        return;
    KnownDescriptor& entry = known[slot];
    size_t length = 0;
    auto put = [&](const char* text) {
        // One byte is held back for the terminating zero, so a path that is too long is cut.
        // `directory` may itself point into the table; its slot is in use, so FreeSlot does not
        // hand it out for overwriting.
        while (*text != 0 && length + 1 < sizeof entry.path)
            entry.path[length++] = *text++;
    };
    if (directory != nullptr && (name == nullptr || name[0] != '/')) {
        put(directory);
        if (name != nullptr && name[0] != 0 && !(name[0] == '.' && name[1] == 0) && length > 0 &&
            entry.path[length - 1] != '/')
            put("/");
    }
    if (name != nullptr && !(name[0] == '.' && name[1] == 0))
        put(name);
    entry.path[length] = 0;
    entry.fd = fd;
    entry.used = true;
}

struct FlagName {
    long flag;
    const char* name;
};

void PutFlags(TraceLine& into, long flags, const FlagName* names, size_t count, const char* none) {
    bool first = true;
    for (size_t i = 0; i < count; ++i) {
        // An entry counts only when all of its bits are set. Its bits are then taken away, so that
        // a later entry sharing them is not shown as well.
        if ((flags & names[i].flag) != names[i].flag || names[i].flag == 0)
            continue;
        into.Text(first ? "" : "|").Text(names[i].name);
        first = false;
        flags &= ~names[i].flag;
    }
    // Bits that have no name here are not shown, so `none` can also stand for flags that are all
    // unknown to the table.
    if (first && none != nullptr)
        into.Text(none);
}

void PutOpenFlags(TraceLine& into, long flags) {
    static const FlagName names[] = {
        {O_CREAT, "O_CREAT"},         {O_EXCL, "O_EXCL"},         {O_TRUNC, "O_TRUNC"},
        {O_APPEND, "O_APPEND"},       {O_DIRECTORY, "O_DIRECTORY"}, {O_NOFOLLOW, "O_NOFOLLOW"},
        {O_PATH, "O_PATH"},           {O_CLOEXEC, "O_CLOEXEC"},
    };
    // The access mode is a small number in the low bits and not a set of flags; O_RDONLY is 0 and
    // could not be found by testing a bit.
    const long access = flags & O_ACCMODE;
    into.Text(access == O_WRONLY ? "O_WRONLY" : access == O_RDWR ? "O_RDWR" : "O_RDONLY");
    for (const FlagName& name : names)
        if ((flags & name.flag) == name.flag)
            into.Character('|').Text(name.name);
}

void PutAtFlags(TraceLine& into, long flags) {
    static const FlagName names[] = {
        {AT_SYMLINK_NOFOLLOW, "AT_SYMLINK_NOFOLLOW"}, {AT_EMPTY_PATH, "AT_EMPTY_PATH"},
        {AT_REMOVEDIR, "AT_REMOVEDIR"},
    };
    PutFlags(into, flags, names, sizeof names / sizeof names[0], "0");
}

// A descriptor as the host path it was opened by.
void PutDescriptor(TraceLine& into, int fd) {
    if (fd == AT_FDCWD) {
        into.Text("AT_FDCWD");
        return;
    }
    if (const char* path = PathOf(fd))
        into.HostText(path);
    else
        into.Text("fd ").Decimal(fd);
}

// A directory of -1 means the call has none, which differs from AT_FDCWD. The directory goes
// without quotes and the name in them, so that it is plain where the one ends and the other
// begins.
void PutWhere(TraceLine& into, int directory, const char* name) {
    if (directory != -1) {
        PutDescriptor(into, directory);
        if (name != nullptr && name[0] != 0)
            into.Character(' ');
    }
    if (name != nullptr && name[0] != 0)
        into.Character('"').HostText(name).Character('"');
}

// The value need not end in a zero, so its length decides; at most 32 bytes are shown, the rest
// silently left out.
void PutValue(TraceLine& into, const char* value, long length) {
    into.Character('"');
    for (long i = 0; i < length && i < 32; ++i)
        into.HostText(value + i, 1);
    into.Character('"');
}

const char* CallName(sys::Call call) {
    static const char* const names[] = {
        "openat",     "close",     "fcntl",      "fstatat",   "statx",    "getdents64", "readlinkat",
        "getxattrat", "lgetxattr", "getxattr",   "setxattrat", "lsetxattr", "setxattr",  "fchmodat2",
        "fchmodat",   "chmod",     "mkdirat",    "unlinkat",  "renameat2", "renameat",  "fstatfs",
        "write",      "lseek",     "ftruncate",  "exit_group", "read",     "utimensat",
    };
    // This checks only the number of names, not their order. A new sys::Call needs its name at the
    // same place in the table, or the calls after it are shown under the wrong names.
    static_assert(sizeof names / sizeof names[0] == static_cast<size_t>(sys::Call::Utimensat) + 1,
                  "a name for each call, in the order of sys::Call");
    return names[static_cast<int>(call)];
}

// The call and its arguments, as strace would show what matters of them.
void PutCall(TraceLine& into, const sys::Report& report) {
    using sys::Call;
    into.Clear();
    into.Column(kHostColumn).Text(CallName(report.call)).Column(kHostArgumentsColumn);
    switch (report.call) {
    case Call::Openat:
        PutWhere(into, report.directory, report.name);
        PutOpenFlags(into.Character(' '), report.flags);
        break;
    case Call::Fstatat:
    case Call::Statx:
    case Call::Unlinkat:
        PutWhere(into, report.directory, report.name);
        PutAtFlags(into.Character(' '), report.flags);
        break;
    case Call::Renameat2:
    case Call::Renameat:
        PutWhere(into, report.directory, report.name);
        into.Text(" to ");
        // One directory can be open under two descriptors, so the known paths are compared as well
        // as the numbers. The second directory is left out only when it is surely the same; if
        // either path is unknown, it is shown.
        if (report.toDirectory != report.directory &&
            (PathOf(report.toDirectory) == nullptr || PathOf(report.directory) == nullptr ||
             strcmp(PathOf(report.toDirectory), PathOf(report.directory)) != 0))
            PutWhere(into, report.toDirectory, report.toName);
        else
            PutWhere(into, -1, report.toName);
        if (report.call == Call::Renameat2)
            into.Text(report.flags != 0 ? " RENAME_NOREPLACE" : " 0");
        break;
    case Call::Fcntl:
        PutDescriptor(into, report.directory);
        into.Text(" F_DUPFD_CLOEXEC ").Decimal(report.flags);
        break;
    case Call::Write:
    case Call::Read:
        PutDescriptor(into, report.directory);
        into.Text(", ").Decimal(report.flags).Text(report.flags == 1 ? " byte" : " bytes");
        break;
    case Call::Lseek: {
        static const char* const whence[3] = {" SEEK_SET", " SEEK_CUR", " SEEK_END"};
        PutDescriptor(into, report.directory);
        into.Character(' ').Decimal(report.offset).Text(report.flags >= 0 && report.flags < 3 ? whence[report.flags] : " ?");
        break;
    }
    case Call::Utimensat:
        PutDescriptor(into, report.directory);
        into.Text(" mtime ").Decimal(report.offset);
        break;
    case Call::Ftruncate:
        PutDescriptor(into, report.directory);
        into.Character(' ').Decimal(report.flags);
        break;
    case Call::Getxattrat:
    case Call::Setxattrat:
        PutWhere(into, report.directory, report.name);
        into.Text(" AT_SYMLINK_NOFOLLOW user.DOSATTRIB");
        break;
    case Call::Lgetxattr:
    case Call::Getxattr:
    case Call::Lsetxattr:
    case Call::Setxattr:
        PutWhere(into, -1, report.name);
        into.Text(" user.DOSATTRIB");
        break;
    case Call::Fchmodat2:
    case Call::Fchmodat:
    case Call::Chmod:
        PutWhere(into, report.directory, report.name);
        into.Text(" 0").Octal(static_cast<uint32_t>(report.flags));
        if (report.call != Call::Chmod)
            into.Text(" AT_SYMLINK_NOFOLLOW");
        break;
    case Call::Mkdirat:
        PutWhere(into, report.directory, report.name);
        into.Text(" 0777");
        break;
    case Call::Readlinkat:
        PutWhere(into, report.directory, report.name);
        break;
    case Call::Close:
    case Call::Getdents64:
    case Call::Fstatfs:
        PutDescriptor(into, report.directory);
        break;
    case Call::ExitGroup:
        into.Decimal(report.flags);
        break;
    }
}

// For the attribute calls toName carries the value instead of a name: a get has its length in the
// result, a set in `flags`. A failed set returns above, so ", wrote" appears only after success.
void PutOutcome(TraceLine& into, const sys::Report& report) {
    using sys::Call;
    into.Clear();
    into.Text(" = ");
    if (report.result < 0) {
        into.Text("-1 ");
        // This glibc function returns null for a number it does not know; the number itself is
        // then shown.
        const char* name = strerrorname_np(report.error);
        if (name != nullptr)
            into.Text(name);
        else
            into.Text("errno ").Decimal(report.error);
        return;
    }
    into.Decimal(report.result);
    if ((report.call == Call::Getxattrat || report.call == Call::Lgetxattr || report.call == Call::Getxattr) &&
        report.toName != nullptr && report.result > 0)
        PutValue(into.Character(' '), report.toName, report.result);
    if ((report.call == Call::Setxattrat || report.call == Call::Lsetxattr || report.call == Call::Setxattr) &&
        report.toName != nullptr)
        PutValue(into.Text(", wrote "), report.toName, report.flags);
}

} // namespace

void OpenFromEnvironment() {
    const char* path = getenv("DOSDIENSTEN_TRACE");
    if (path == nullptr || path[0] == 0)
        return;
    if (!Open(path)) {
        // Saved at once, because building the message may change errno.
        const int error = errno;
        line.Clear();
        line.Text("the trace file DOSDIENSTEN_TRACE=").Text(path, strnlen(path, 4096));
        // The line's data is handed on as a C string, so it needs its own terminating zero.
        line.Text(" cannot be made").Character(0);
        EndOnSetUpFailure(line.Data(), error);
    }
}

void FailFromEnvironment() {
    const char* rules = getenv("DOSDIENSTEN_FAIL");
    if (rules == nullptr || rules[0] == 0)
        return;
    const char* why = nullptr;
    if (!failer.SetAll(rules, &why)) {
        line.Clear();
        line.Text("DOSDIENSTEN_FAIL=").Text(rules, strnlen(rules, 200)).Text(" is no rule: ").Text(why);
        line.Text("; rules are FUNCTION[#N|#*]:ERROR|short[=N], separated by commas (3Dh:5, 40h#2:short)");
        line.Character(0);
        EndOnSetUpFailure(line.Data(), 0);
    }
    failing = true;
    // A watcher already in place is the trace's, which applies the rules itself; replacing it
    // would stop the trace.
    if (msdos::callWatcher == nullptr)
        msdos::callWatcher = &failWatcher;
}

void HandPlaces(dostrace::PutPlace place, uint8_t (*current)()) {
    putPlace = place;
    currentDrive = current;
}

void SetCallMarker(void (*mark)(uint16_t function)) {
    callMarker = mark;
}

// Starts a call: its parts and host lines are emptied, and whatever was noted before it is
// written, so that it stands above the call in the file. Passed and Result may be filled only
// after this.
void Begin(uint16_t number) {
    MarkCall(number);
    function = number;
    passedPart.Clear();
    resultPart.Clear();
    hostLinesLength = 0;
    pendingCount = 0;
    headWritten = false;
    hostLineKept = false;
    inCall = true;
    WritePending(line);
}

TraceLine& Passed() {
    return passedPart;
}
TraceLine& Result() {
    return resultPart;
}

void End() {
    // The last host call is still held back for a possible repeat and must join the others before
    // they are written.
    FlushPendingHostLine();
    WritePending(line);
    if (!headWritten) {
        StartLine(line, function, msdos::FunctionName(function));
        line.Column(kPassedColumn).Append(passedPart);
        if (!resultPart.Empty()) {
            // The result at its column where it fits, else at the end of the line, else below.
            const size_t room = kWidth - resultPart.Characters();
            if (line.Characters() + 2 <= kResultColumn && kResultColumn <= room)
                line.Column(kResultColumn);
            else if (line.Characters() + 2 <= room)
                line.Column(room);
            else {
                WriteOut(line, kPassedColumn);
                line.Clear();
                line.Column(room > kPassedColumn ? (room < kResultColumn ? room : kResultColumn) : kPassedColumn);
            }
            line.Append(resultPart);
        }
        WriteOut(line, kPassedColumn);
    } else {
        // The head went out early from KeepHostLine, with part of the host lines below it, so the
        // result follows after an arrow before the remaining ones.
        line.Clear();
        line.Column(kPassedColumn).Text("-> ").Append(resultPart);
        WriteOut(line, kPassedColumn);
    }
    if (registers) {
        WriteOut(registersIn);
        if (!registersOut.Empty())
            WriteOut(registersOut);
        registersIn.Clear();
        registersOut.Clear();
    }
    WriteBytes(hostLines, hostLinesLength);
    hostLinesLength = 0;
    inCall = false;
}

// The pending call counts too: it is not among the kept lines until it is flushed.
bool HostLinesWritten() {
    return hostLineKept || pendingCount > 0;
}

void BecauseSlow(const char* reason) {
    if (!inCall)
        return;
    FlushPendingHostLine();
    reportLine.Clear();
    reportLine.Column(kHostColumn).Text("layer").Column(kHostArgumentsColumn).Text(reason);
    KeepHostLine(reportLine);
}

void NoteVolumeSlow(const TraceLine& what) {
    if (!inCall)
        return;
    FlushPendingHostLine();
    reportLine.Clear();
    reportLine.Column(kHostColumn).Text("volume").Column(kHostArgumentsColumn).Append(what);
    KeepHostLine(reportLine);
}

void WriteCritical(uint16_t error) {
    // Puts the host call that failed above the error it led to. Outside a call there is no line to
    // stand under, so the text is written at once.
    FlushPendingHostLine();
    reportLine.Clear();
    reportLine.Column(kHostColumn).Text("critical").Column(kHostArgumentsColumn).Text("error ").Decimal(error);
    if (const char* name = msdos::ErrorName(error))
        reportLine.Character(' ').Text(name);
    reportLine.Text(": the call fails, no prompt");
    if (inCall)
        KeepHostLine(reportLine);
    else
        WriteOut(reportLine);
}


void NoteCellsSlow(uint8_t row, uint8_t count) {
    screen.characters += count;
    if (screen.firstRow < 0 || row < screen.firstRow)
        screen.firstRow = row;
    if (row > screen.lastRow)
        screen.lastRow = row;
}

// A scroll moves the cells already put up by one row, so their range moves along: rows 3 to 5
// become 2 to 4. It stops at row 0, where the top line leaves the screen.
void NoteScrollSlow() {
    ++screen.scrolls;
    if (screen.firstRow > 0)
        --screen.firstRow;
    if (screen.lastRow > 0)
        --screen.lastRow;
}

// Characters put before the clearing are no longer to be seen, so they drop out of the count; only
// what is put afterwards is reported.
void NoteClearedSlow() {
    screen.cleared = true;
    screen.characters = 0;
    screen.firstRow = screen.lastRow = -1;
}

void NoteShownSlow(pc::CellPosition cursor) {
    const bool moved = cursor.row != screen.cursor.row || cursor.column != screen.cursor.column;
    // Called without any change since the last screen line, it writes nothing, so that repeated
    // showing does not fill the trace.
    if (!screen.cleared && screen.characters == 0 && screen.scrolls == 0 && !moved)
        return;
    TraceLine& into = screenLine;
    WritePending(into);
    into.Clear();
    into.Column(kNameColumn).Text("screen");
    into.Column(kPassedColumn);
    if (screen.cleared)
        into.Text(screen.characters > 0 ? "cleared, " : "cleared");
    // After a clearing alone "cleared" says enough; otherwise the count is given even at 0, as
    // when only the cursor moved or the screen only scrolled.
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
    into.Text(", column ").Decimal(cursor.column + 1);
    WriteOut(into);
    screen = Screen{};
    screen.cursor = cursor;
}

// Does no more than set a flag, which is all a signal handler may do without risk to a line half
// built.
void NoteBreak() {
    if (tracing)
        breakNoted = 1;
}

void NoteRequestToEnd(int signal) {
    if (tracing)
        requestNoted = signal;
}

void GatherCharacter(uint8_t character) {
    // Marked for the first character of a run only; the rest of the run belongs to the same line.
    if (gatheredCount == 0)
        MarkCall(msdos::kWriteCharacter);
    // Characters beyond 256 in one run are neither kept nor counted.
    if (gatheredCount < sizeof gathered)
        gathered[gatheredCount++] = character;
}

void WriteEnd(uint8_t returnCode) {
    MarkCall(msdos::kTerminate);
    // Read before WritePending, which writes the gathered characters and sets the count to 0.
    // Characters still waiting here are taken as the message of a stop, and that reason goes
    // before Ctrl-Break and a request to end.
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
    WriteOut(into);
}

} // namespace trace

namespace sys {

void ReportSlow(const Report& report) {
    // The code that made the host call may still read errno after this report, so the writes and
    // look-ups here must not change it.
    const int saved = errno;
    if (report.call == Call::ExitGroup) {
        // The last line, written at once: nothing returns from the call.
        trace::PutCall(trace::exitLine, report);
        trace::WriteOut(trace::exitLine);
        errno = saved;
        return;
    }
    // Only a successful call gives a new descriptor. This is done outside a call too, so that
    // descriptors opened between calls have their paths when a later call uses them; a duplicate
    // takes the path of its original.
    if (report.result >= 0) {
        if (report.call == Call::Openat)
            trace::Learn(static_cast<int>(report.result), report.directory == AT_FDCWD ? nullptr
                                                                : trace::PathOf(report.directory),
                         report.name);
        else if (report.call == Call::Fcntl)
            trace::Learn(static_cast<int>(report.result), trace::PathOf(report.directory), nullptr);
    }
    if (trace::inCall) {
        trace::PutCall(trace::line, report);
        trace::PutOutcome(trace::outcomeLine, report);
        // Only the call and its arguments are compared, not the result. Repeats with different
        // results still become one line, which shows the count and the last result.
        const bool repeat = trace::pendingCount > 0 && trace::line.Size() == trace::pendingCall.Size() &&
                            memcmp(trace::line.Data(), trace::pendingCall.Data(), trace::line.Size()) == 0;
        if (!repeat) {
            trace::FlushPendingHostLine();
            trace::pendingCall.Clear();
            trace::pendingCall.Append(trace::line);
        }
        trace::pendingResult.Clear();
        trace::pendingResult.Append(trace::outcomeLine);
        ++trace::pendingCount;
    }
    // Forgotten only after the line is built, so that the close itself is still shown with its
    // path.
    if (report.call == Call::Close)
        trace::Forget(report.directory);
    errno = saved;
}

} // namespace sys
} // namespace host
