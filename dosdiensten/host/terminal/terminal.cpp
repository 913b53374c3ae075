// The PC's display and keyboard on the controlling terminal: the screen is a grid of the layer's own
// that the terminal mirrors, in frames (terminal_frames.h); keys are read in a raw mode. Without a
// terminal the screen is kept in memory only and keys come from standard input.
//
// The terminal's descriptor does not block: its output waits for room as terminal_output.h says, and
// keys are read only once a poll has found them there.
//
// Every pc.h function that touches the grid or the renderer holds the console's lock for its whole
// length and calls nothing that takes it again, so that a lock found held by the calling thread
// means that a signal handler's stop has interrupted it.
#include "dosdiensten/host/terminal/terminal.h"

#include <errno.h>
#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <memory>

#include "dosdiensten/host/process/host_signals.h"
#include "dosdiensten/host/process/terminal_ends.h"
#include "dosdiensten/host/system/descriptors.h"
#include "dosdiensten/host/system/setup_failure.h"
#include "dosdiensten/host/terminal/key_decoder.h"
#include "dosdiensten/host/terminal/recording.h"
#include "dosdiensten/host/terminal/screen_file.h"
#include "dosdiensten/host/terminal/screen_grid.h"
#include "dosdiensten/host/terminal/terminal_codeset.h"
#include "dosdiensten/host/terminal/terminal_frames.h"
#include "dosdiensten/host/terminal/terminal_output.h"
#include "dosdiensten/host/terminal/terminal_plain.h"
#include "dosdiensten/host/terminal/terminal_renderer.h"
#include "dosdiensten/host/trace/trace.h"
#include "dosdiensten/pc.h"
#include "dosdiensten/screen_output.h"
#include "dosdiensten/upcalls.h"

namespace host {

namespace {

constexpr int kEscapePauseMilliseconds = 50;

// Kept apart from the rest, for the signal handlers.
int terminalFd = -1;
struct termios savedModes;
struct termios rawModes;
volatile sig_atomic_t modesChanged;

struct Console {
    ConsoleLock lock;
    Frames frames;
    std::unique_ptr<ScreenGrid> grid;
    // Made at the start and kept to the process's end, so that the stop from a signal handler frees
    // nothing; `display` is one of them while the terminal mirrors the grid (none without a terminal).
    std::unique_ptr<TerminalRenderer> madeRenderer;
    std::unique_ptr<PlainRenderer> madePlain;
    TerminalDisplay* display = nullptr;
    // A stop has found the lock held by its own thread: it goes on without the lock from then on.
    bool interrupted = false;
    // The display's TextSent() at the last frame written: text sent since (a scroll sends the rows
    // it moves at once) makes the next frame count against the frame rate.
    uint32_t textAtLastFrame = 0;
    TerminalCodeset codeset;
    int keyFd = STDIN_FILENO;
    // Keys come from standard input, as lines of text: there is no terminal (a recording without
    // one renders for the recording alone).
    bool keysFromInput = true;
    // Of standard input, without a terminal: it counts as Enter.
    bool endOfInput = false;
    // The terminal's reads give an end or an error: it has hung up, and the run ends as on SIGHUP.
    bool terminalGone = false;
    // A plain terminal's Enter may send a line feed, or a carriage return and a line feed.
    bool lineFeedIsEnter = false;
    bool lastWasReturn = false;
    // Bytes typed before the start, which the terminal's ordinary mode has already taken in: its
    // CR-to-LF mapping made their Enter a line feed.
    int typedAheadInOrdinaryMode = 0;
    KeyDecoder decoder;
};
Console console;

// The console's lock for one pc.h function. Found held by the calling thread, the grid and the
// renderer may be in the middle of a change: what the renderer holds is dropped, and the next frame
// sends the whole screen.
class Locked {
  public:
    Locked() : taken_(console.lock.Take()) {
        if (!taken_ && !console.interrupted) {
            console.interrupted = true;
            if (console.display) {
                console.display->Discard();
                console.display->Forget();
            }
            if (console.grid)
                console.grid->MarkAllChanged();
        }
    }
    ~Locked() {
        if (taken_)
            console.lock.Give();
    }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

  private:
    bool taken_;
};

ScreenGrid& Grid() {
    if (!console.grid)
        console.grid = std::make_unique<ScreenGrid>(pc::kStandardShape.rows, pc::kStandardShape.columns);
    return *console.grid;
}

// Under the lock, with a display: what the display has gathered since the last frame, written out
// as a frame.
void FrameOut() {
    console.display->Flush();
    const uint32_t text = console.display->TextSent();
    console.frames.Shown(text != console.textAtLastFrame);
    console.textAtLastFrame = text;
}

// Under the lock: the grid's changes out to the terminal now.
void ShowFrame() {
    if (!console.display) {
        Grid().ForgetChanges();
        return;
    }
    console.display->Update(Grid());
    FrameOut();
}

// The frame thread's part: a frame the program's thread left pending.
void ShowPendingFrame() {
    Locked locked;
    if (console.frames.Pending() && console.display)
        ShowFrame();
}

void EnterRawMode() {
    struct termios raw = savedModes;
    raw.c_iflag &= ~(IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP | INPCK | PARMRK);
    raw.c_oflag &= ~OPOST;
    raw.c_cflag = (raw.c_cflag & ~(CSIZE | PARENB)) | CS8;
    raw.c_lflag &= ~(ICANON | ECHO | ECHOE | ECHOK | ECHONL | IEXTEN);
    // NOFLSH: the interrupt key must not discard output on its way, which would leave the terminal
    // with half a line and no longer what the grid holds.
    raw.c_lflag |= ISIG | NOFLSH;
    raw.c_cc[VINTR] = 0x03;
    raw.c_cc[VQUIT] = _POSIX_VDISABLE;
    raw.c_cc[VSUSP] = _POSIX_VDISABLE;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    rawModes = raw;
    // Keys typed before the start stay to be read, as in the PC's keyboard buffer.
    if (tcsetattr(terminalFd, TCSADRAIN, &raw) == 0)
        modesChanged = 1;
    int pending = 0;
    if ((savedModes.c_iflag & ICRNL) && ioctl(terminalFd, FIONREAD, &pending) == 0)
        console.typedAheadInOrdinaryMode = pending;
}

// The codeset of LC_CTYPE, as setlocale(LC_CTYPE, "") makes it. A locale whose name says UTF-8 is
// taken at its word and C or POSIX is ASCII, both without loading the locale, which took a
// sixteenth of a short run's start; any other locale is loaded for its codeset.
const char* LocaleCodeset() {
    const char* name = nullptr;
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        name = getenv(variable);
        if (name != nullptr && name[0] != 0)
            break;
    }
    if (name == nullptr || name[0] == 0 || strcmp(name, "C") == 0 || strcmp(name, "POSIX") == 0)
        return "ANSI_X3.4-1968";
    if (const char* dot = strchr(name, '.')) {
        const size_t length = strcspn(dot + 1, "@");
        if ((length == 5 && strncasecmp(dot + 1, "UTF-8", 5) == 0) ||
            (length == 4 && strncasecmp(dot + 1, "UTF8", 4) == 0))
            return "UTF-8";
    }
    setlocale(LC_CTYPE, "");
    return nl_langinfo(CODESET);
}

// A terminal that cannot position the cursor.
bool PlainTerminal() {
    const char* type = getenv("TERM");
    return type == nullptr || type[0] == 0 || strcmp(type, "dumb") == 0;
}

// Bytes that the key source has ready, into the decoder; false when there were none.
bool TakeBytes() {
    uint8_t bytes[64];
    const size_t room = console.decoder.Room() < sizeof bytes ? console.decoder.Room() : sizeof bytes;
    if (room == 0)
        return false;
    const ssize_t count = read(console.keyFd, bytes, room);
    if (count == 0 || (count < 0 && errno != EINTR && errno != EAGAIN)) {
        if (terminalFd >= 0 && console.keyFd == terminalFd) {
            console.terminalGone = true;
            return false;
        }
        console.endOfInput = true;
        console.decoder.Pause(); // an Esc at the very end is still a key
        return false;
    }
    if (count < 0)
        return false;
    for (ssize_t i = 0; i < count; ++i) {
        // Without a terminal the input is lines of text: its line feed is the Enter key. So is the
        // line feed of a key typed before the start, and of a plain terminal.
        const bool typedAhead = console.typedAheadInOrdinaryMode > 0;
        if (typedAhead)
            --console.typedAheadInOrdinaryMode;
        const bool enter = bytes[i] == '\n' && (console.keysFromInput || typedAhead || console.lineFeedIsEnter);
        const bool secondHalf = enter && console.lineFeedIsEnter && console.lastWasReturn;
        console.lastWasReturn = bytes[i] == '\r';
        if (!secondHalf)
            console.decoder.Feed(enter ? '\r' : bytes[i]);
    }
    return true;
}

// Continued after a stop: the raw mode again, and the whole screen shown anew over what a shell
// may have written meanwhile.
void ActOnContinue() {
    if (!TakeContinued() || !console.display)
        return;
    Locked locked;
    if (modesChanged)
        tcsetattr(terminalFd, TCSADRAIN, &rawModes);
    console.display->Forget();
    Grid().MarkAllChanged();
    ShowFrame();
}

// Under the lock: the terminal scrolls first, while the grid's top row still holds what its
// scroll-back keeps.
void ScrollGrid(uint8_t attribute) {
    if (console.display)
        console.display->ScrollUp(Grid());
    Grid().ScrollUp(attribute);
}

// Under the lock: the pending frame, then the bell.
void Ring() {
    if (!console.display)
        return;
    console.display->Update(Grid());
    console.display->Beep();
    FrameOut();
}

// The echo of typed keys and the Ctrl-Break mark take the console's own cursor rules, one character
// at a time, under the lock; their callers present once after them.
struct TeletypeScreen {
    pc::CellPosition ReadCursor() { return Grid().Cursor(); }
    void SetCursor(pc::CellPosition position) { Grid().SetCursor(position); }
    void PutCells(pc::CellPosition at, const uint8_t* characters, uint8_t count, uint8_t attribute) {
        Grid().PutCells(at, characters, count, attribute);
    }
    void ScrollUp(uint8_t attribute) { ScrollGrid(attribute); }
    void Beep() { Ring(); }
    void Present() {}
};

enum class Waited { Bytes, WokenUp, TimedOut };

// Waits for the key source (bytes or its end) or a signal's wake-up, up to timeout milliseconds
// (-1: for ever).
Waited WaitForBytes(int timeout) {
    struct pollfd sources[2] = {{console.keyFd, POLLIN, 0}, {WakeDescriptor(), POLLIN, 0}};
    const int ready = poll(sources, sources[1].fd >= 0 ? 2 : 1, timeout);
    if (ready < 0)
        return Waited::WokenUp;
    if (ready == 0)
        return Waited::TimedOut;
    if (sources[1].revents != 0)
        DrainWake();
    return sources[0].revents != 0 ? Waited::Bytes : Waited::WokenUp;
}

} // namespace

void RestoreTerminalModes() {
    // Once the run ends on a request, its output may never drain.
    if (modesChanged && terminalFd >= 0)
        tcsetattr(terminalFd, TerminalWaitsBounded() ? TCSANOW : TCSADRAIN, &savedModes);
    modesChanged = 0;
}

void ShowScreenBeforeSignalEnd() {
    Locked locked;
    if (console.display && console.grid) {
        console.display->Finish(*console.grid);
        console.display->Flush();
    }
}

void KeepScreenAtEnd(int exitCode) {
    if (!keepingScreens)
        return;
    Locked locked;
    screens::AtEnd(Grid(), exitCode);
}

void KeepScreenAtSignalEnd(int signal) {
    if (!keepingScreens)
        return;
    Locked locked;
    screens::AtSignalEnd(Grid(), signal);
}

} // namespace host

namespace pc {

using namespace host;

ScreenShape OpenDisplay() {
    ScreenShape shape = kStandardShape;
    terminal_ends::HandOver({BoundTerminalWaits,
                          [] {
                              RestoreTerminalModes();
                              ShowScreenBeforeSignalEnd();
                          },
                          KeepScreenAtEnd, KeepScreenAtSignalEnd});
    terminalFd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    // Without a controlling terminal the screen is kept in memory; a terminal that is there but
    // cannot be opened must not leave the run unseen.
    if (terminalFd < 0 && errno != ENXIO)
        EndOnSetUpFailure("/dev/tty", errno);
    if (terminalFd >= 0) {
        terminalFd = AboveStandardHandles(terminalFd);
        if (terminalFd < 0)
            EndOnSetUpFailure("/dev/tty", errno);
        if (tcgetattr(terminalFd, &savedModes) != 0)
            EndOnSetUpFailure("/dev/tty", errno);
        struct winsize size {};
        if (ioctl(terminalFd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
            shape.rows = size.ws_row < 255 ? static_cast<uint8_t>(size.ws_row) : 255;
            shape.columns = size.ws_col < 255 ? static_cast<uint8_t>(size.ws_col) : 255;
        }
        EnterRawMode();
        console.keyFd = terminalFd;
        console.keysFromInput = false;
        console.codeset = TerminalCodeset::Named(LocaleCodeset());
        if (!console.codeset.Utf8())
            console.decoder.UseEightBitCodes(console.codeset.TypedCodes());
        if (PlainTerminal()) {
            console.madePlain =
                std::make_unique<PlainRenderer>(shape.rows, shape.columns, terminalFd, console.codeset);
            console.display = console.madePlain.get();
            console.lineFeedIsEnter = true;
        } else {
            console.madeRenderer =
                std::make_unique<TerminalRenderer>(shape.rows, shape.columns, terminalFd, console.codeset);
            console.display = console.madeRenderer.get();
        }
    }
    console.grid = std::make_unique<ScreenGrid>(shape.rows, shape.columns);
    screens::OpenFromEnvironment(shape);
    recorder::OpenFromEnvironment(shape, console.codeset);
    trace::SetCallMarker(recorder::Mark);
    if (recording && !console.display) {
        console.madeRenderer = std::make_unique<TerminalRenderer>(shape.rows, shape.columns, -1, console.codeset);
        console.display = console.madeRenderer.get();
    }
    return shape;
}

void CloseDisplay() {
    {
        Locked locked;
        if (console.display) {
            console.display->Finish(Grid());
            FrameOut();
            console.display = nullptr;
        }
    }
    RestoreTerminalModes();
    if (terminalFd >= 0)
        close(terminalFd);
    terminalFd = -1;
    console.keyFd = STDIN_FILENO;
}

// The terminal shows the default colours of attribute 07h; what was on it before is not known.
uint8_t AttributeAtCursor() {
    return 0x07;
}

CellPosition ReadCursor() {
    Locked locked;
    return Grid().Cursor();
}

void SetCursor(CellPosition position) {
    Locked locked;
    Grid().SetCursor(position);
}

void PutCells(CellPosition at, const uint8_t* characters, uint8_t count, uint8_t attribute) {
    Locked locked;
    Grid().PutCells(at, characters, count, attribute);
}

void ScrollUp(uint8_t attribute) {
    Locked locked;
    ScrollGrid(attribute);
}

void FillScreen(uint8_t attribute) {
    Locked locked;
    Grid().Fill(attribute);
    if (console.display)
        console.display->Clear(attribute);
}

void Beep() {
    Locked locked;
    Ring();
}

void Teletype(uint8_t character, uint8_t attribute) {
    Locked locked;
    TeletypeScreen screen;
    ShowCharacters(screen, Grid().Shape(), &character, 1, attribute);
}

void PresentOrEndRun() {
    ActOnTerminationRequest();
    ActOnContinue();
    Locked locked;
    // A frame goes out at once when none did for a frame's time; otherwise it waits for the frame
    // thread, or for the next present, key wait, beep or the end, whichever comes first.
    if (!console.display)
        Grid().ForgetChanges();
    else if (console.frames.Due() || !console.frames.LeavePending(ShowPendingFrame, !EndUnderWay()))
        ShowFrame();
    trace::NoteShown(Grid().Cursor());
}

KeyStroke ReadKey() {
    for (bool waited = false;; waited = true) {
        ActOnTerminationRequest();
        if (console.terminalGone)
            EndOnHangUp();
        ActOnContinue();
        KeyStroke key;
        if (console.decoder.TakeKey(key))
            return key;
        // Ctrl-Break cuts the wait short with no key; the console then looks at its flag.
        if (BreakPending)
            return {0, 0};
        if (console.endOfInput)
            return {0x0D, 0x1C};
        if (console.display) {
            Locked locked;
            console.display->BeforeKeyWait(Grid());
            FrameOut();
        }
        if (!waited) {
            Locked locked;
            screens::AtKeyWait(Grid());
        }
        switch (WaitForBytes(console.decoder.InSequence() ? kEscapePauseMilliseconds : -1)) {
        case Waited::Bytes:
            TakeBytes();
            break;
        case Waited::TimedOut:
            console.decoder.Pause();
            break;
        case Waited::WokenUp:
            break;
        }
    }
}

bool KeyWaiting() {
    ActOnTerminationRequest();
    ActOnContinue();
    while (!console.endOfInput && WaitForBytes(0) == Waited::Bytes && TakeBytes()) {
    }
    if (console.terminalGone)
        EndOnHangUp();
    return console.decoder.HasKey();
}

} // namespace pc
