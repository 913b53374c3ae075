// The PC's display and keyboard on the controlling terminal: the screen is a grid of the layer's own
// that the terminal mirrors, keys are read in a raw mode. Without a terminal the screen is kept in
// memory only and keys come from standard input.
#include "dosdiensten/host/terminal.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <memory>

#include "dosdiensten/host/handles.h"
#include "dosdiensten/host/host_signals.h"
#include "dosdiensten/host/key_decoder.h"
#include "dosdiensten/host/screen_grid.h"
#include "dosdiensten/host/terminal_renderer.h"
#include "dosdiensten/host/trace.h"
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
    std::unique_ptr<ScreenGrid> grid;
    // Made at the start and kept to the process's end, so that the stop from a signal handler frees
    // nothing; `renderer` is it while the terminal mirrors the grid (none without a terminal).
    std::unique_ptr<TerminalRenderer> madeRenderer;
    TerminalRenderer* renderer = nullptr;
    int keyFd = STDIN_FILENO;
    bool endOfInput = false;
    // Bytes typed before the start, which the terminal's ordinary mode has already taken in: its
    // CR-to-LF mapping made their Enter a line feed.
    int typedAheadInOrdinaryMode = 0;
    KeyDecoder decoder;
};
Console console;

void SendRendered() {
    if (console.renderer)
        console.renderer->Flush();
}

ScreenGrid& Grid() {
    if (!console.grid)
        console.grid = std::make_unique<ScreenGrid>(25, 80);
    return *console.grid;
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

// Bytes that the key source has ready, into the decoder; false when there were none.
bool TakeBytes() {
    uint8_t bytes[64];
    const size_t room = console.decoder.Room() < sizeof bytes ? console.decoder.Room() : sizeof bytes;
    if (room == 0)
        return false;
    const ssize_t count = read(console.keyFd, bytes, room);
    if (count == 0 || (count < 0 && errno != EINTR && errno != EAGAIN)) {
        console.endOfInput = true;
        console.decoder.Pause(); // an Esc at the very end is still a key
        return false;
    }
    if (count < 0)
        return false;
    for (ssize_t i = 0; i < count; ++i) {
        // Without a terminal the input is lines of text: its line feed is the Enter key. So is the
        // line feed of a key typed before the start.
        const bool typedAhead = console.typedAheadInOrdinaryMode > 0;
        if (typedAhead)
            --console.typedAheadInOrdinaryMode;
        const bool enter = bytes[i] == '\n' && (!console.renderer || typedAhead);
        console.decoder.Feed(enter ? '\r' : bytes[i]);
    }
    return true;
}

// Continued after a stop: the raw mode again, and the whole screen shown anew over what a shell
// may have written meanwhile.
void ActOnContinue() {
    if (!TakeContinued() || !console.renderer)
        return;
    if (modesChanged)
        tcsetattr(terminalFd, TCSADRAIN, &rawModes);
    console.renderer->Forget();
    Grid().MarkAllChanged();
    console.renderer->Update(Grid());
    SendRendered();
}

// The echo of typed keys and the Ctrl-Break mark take the console's own cursor rules, one character
// at a time; their callers present once after them.
struct TeletypeScreen {
    pc::CellPosition ReadCursor() { return Grid().Cursor(); }
    void SetCursor(pc::CellPosition position) { Grid().SetCursor(position); }
    void PutCells(pc::CellPosition at, const uint8_t* characters, uint8_t count, uint8_t attribute) {
        Grid().PutCells(at, characters, count, attribute);
    }
    void ScrollUp(uint8_t attribute) { pc::ScrollUp(attribute); }
    void Beep() { pc::Beep(); }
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
    if (modesChanged && terminalFd >= 0)
        tcsetattr(terminalFd, TCSADRAIN, &savedModes);
    modesChanged = 0;
}

} // namespace host

namespace pc {

using namespace host;

ScreenShape OpenDisplay() {
    ScreenShape shape{25, 80};
    terminalFd = AboveStandardHandles(open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (terminalFd >= 0 && tcgetattr(terminalFd, &savedModes) != 0) {
        close(terminalFd);
        terminalFd = -1;
    }
    if (terminalFd >= 0) {
        struct winsize size {};
        if (ioctl(terminalFd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
            shape.rows = size.ws_row < 255 ? static_cast<uint8_t>(size.ws_row) : 255;
            shape.columns = size.ws_col < 255 ? static_cast<uint8_t>(size.ws_col) : 255;
        }
        EnterRawMode();
        console.keyFd = terminalFd;
        console.madeRenderer = std::make_unique<TerminalRenderer>(shape.rows, shape.columns, terminalFd);
        console.renderer = console.madeRenderer.get();
    }
    console.grid = std::make_unique<ScreenGrid>(shape.rows, shape.columns);
    return shape;
}

void CloseDisplay() {
    if (console.renderer) {
        console.renderer->Update(Grid());
        console.renderer->Finish();
        SendRendered();
        console.renderer = nullptr;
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
    return Grid().Cursor();
}

void SetCursor(CellPosition position) {
    Grid().SetCursor(position);
}

void PutCells(CellPosition at, const uint8_t* characters, uint8_t count, uint8_t attribute) {
    Grid().PutCells(at, characters, count, attribute);
}

void ScrollUp(uint8_t attribute) {
    // The terminal scrolls first, while the grid's top row still holds what its scroll-back keeps.
    if (console.renderer) {
        console.renderer->SendChanges(Grid());
        console.renderer->ScrollUp();
    }
    Grid().ScrollUp(attribute);
}

void FillScreen(uint8_t attribute) {
    Grid().Fill(attribute);
    if (console.renderer)
        console.renderer->Clear(attribute);
}

void Beep() {
    if (console.renderer)
        console.renderer->Beep();
}

void Teletype(uint8_t character, uint8_t attribute) {
    TeletypeScreen screen;
    ShowCharacters(screen, Grid().Shape(), &character, 1, attribute);
}

void Present() {
    ActOnTerminationRequest();
    ActOnContinue();
    if (console.renderer) {
        console.renderer->Update(Grid());
        SendRendered();
    } else {
        Grid().ForgetChanges();
    }
    trace::NoteShown();
}

KeyStroke ReadKey() {
    for (;;) {
        ActOnTerminationRequest();
        ActOnContinue();
        KeyStroke key;
        if (console.decoder.TakeKey(key))
            return key;
        // Ctrl-Break cuts the wait short with no key; the console then looks at its flag.
        if (BreakPending)
            return {0, 0};
        if (console.endOfInput)
            return {0x0D, 0x1C};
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
    return console.decoder.HasKey();
}

} // namespace pc
