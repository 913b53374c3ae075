// The host form of the interrupt handlers: SIGFPE is the divide error, SIGTERM and SIGHUP the
// operating system's Ctrl-C, SIGINT (the terminal's interrupt key) the Ctrl-Break key once the
// console has taken it over and the operating system's Ctrl-C before; a stack overflow (SIGSEGV in
// the stack's guard area) is the stack check's stop, 202; a crash, or any other signal that ends the
// process, puts the terminal back and shows the screen as the grid holds it before it takes its
// course. The handlers run on the program's thread: the console's frame thread takes no signal.
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <ucontext.h>
#include <unistd.h>

#include "dosdiensten/dos_numbers.h"
#include "dosdiensten/host/process/drive_ends.h"
#include "dosdiensten/host/process/host_signals.h"
#include "dosdiensten/host/process/stack_guard.h"
#include "dosdiensten/host/process/stop_location.h"
#include "dosdiensten/host/process/terminal_ends.h"
#include "dosdiensten/host/system/descriptors.h"
#include "dosdiensten/host/system/setup_failure.h"
#include "dosdiensten/host/trace/trace.h"
#include "dosdiensten/msdos.h"
#include "dosdiensten/pc.h"
#include "dosdiensten/upcalls.h"

namespace host {

namespace {

int wakePipe[2] = {-1, -1};
volatile sig_atomic_t terminationRequested;
volatile sig_atomic_t continued;
volatile sig_atomic_t endUnderWay;

constexpr int kTerminationSignals[] = {SIGTERM, SIGHUP, SIGINT};
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGABRT, SIGTRAP, SIGSYS};
// The other signals whose default ends the process: it still does, after the terminal is put back.
// One ignored at the start (a background job's SIGQUIT, say) stays ignored.
constexpr int kEndingSignals[] = {SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM,   SIGXCPU, SIGVTALRM,
                                  SIGPROF, SIGIO,   SIGPWR,  SIGSTKFLT, SIGPIPE};

struct sigaction savedDivide, savedBreak, savedFileSizeLimit, savedContinue;
struct sigaction savedTermination[sizeof kTerminationSignals / sizeof(int)];
struct sigaction savedCrash[sizeof kCrashSignals / sizeof(int)];
struct sigaction savedEnding[sizeof kEndingSignals / sizeof(int)];
bool handlersInstalled, breakHandlerInstalled, terminationSaved;

void Wake() {
    const int saved = errno;
    const char byte = 0;
    if (wakePipe[1] >= 0)
        (void)!write(wakePipe[1], &byte, 1);
    errno = saved;
}

void OnBreak(int) {
    terminal_ends::BoundWaits();
    endUnderWay = 1;
    BreakPending = true;
    trace::NoteBreak();
    Wake();
}

void OnTermination(int signal) {
    // The end may meet a terminal that takes no more output.
    terminal_ends::BoundWaits();
    // A second one while the first still waits for the layer: the run is stuck outside it.
    if (terminationRequested) {
        terminal_ends::RestoreAndShow();
        terminal_ends::KeepScreen(255);
        drive_ends::Sync();
        _exit(255);
    }
    terminationRequested = 1;
    trace::NoteRequestToEnd(signal);
    Wake();
}

void OnContinue(int) {
    continued = 1;
    Wake();
}

const void* FaultingInstruction(const siginfo_t* info, void* context) {
    const void* instruction = info->si_addr;
#if defined(__x86_64__)
    instruction =
        reinterpret_cast<const void*>(static_cast<ucontext_t*>(context)->uc_mcontext.gregs[REG_RIP]);
#elif defined(__i386__)
    instruction =
        reinterpret_cast<const void*>(static_cast<ucontext_t*>(context)->uc_mcontext.gregs[REG_EIP]);
#else
    (void)context;
#endif
    return instruction;
}

void OnDivideError(int, siginfo_t* info, void* context) {
    terminal_ends::BoundWaits();
    endUnderWay = 1;
    RunTimeStop(msdos::kDivisionByZero, ImageLocation(FaultingInstruction(info, context)));
}

// The modes first: a crash may strike again while the screen is shown, and the renderer's output
// shows the same with the terminal's output processing back on.
void OnCrash(int signal) {
    terminal_ends::BoundWaits();
    terminal_ends::RestoreAndShow();
    terminal_ends::KeepScreenAtSignal(signal);
    drive_ends::Sync();
    raise(signal); // the default action, reset on entry
}

// Runs on the signal stack of stack_guard.cpp, since an overflow leaves no room on the program's.
void OnSegmentationFault(int signal, siginfo_t* info, void* context) {
    if (InStackGuard(info->si_addr)) {
        terminal_ends::BoundWaits();
        endUnderWay = 1;
        RunTimeStop(msdos::kStackOverflow, ImageLocation(FaultingInstruction(info, context)));
    }
    OnCrash(signal);
}

void Install(int signal, void (*handler)(int), int flags, struct sigaction* saved) {
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = flags;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, saved);
}

} // namespace

int WakeDescriptor() {
    return wakePipe[0];
}

void DrainWake() {
    char bytes[64];
    while (wakePipe[0] >= 0 && read(wakePipe[0], bytes, sizeof bytes) > 0) {
    }
}

bool EndUnderWay() {
    return endUnderWay != 0;
}

bool TakeContinued() {
    if (!continued)
        return false;
    continued = 0;
    return true;
}

void ActOnTerminationRequest() {
    if (!terminationRequested)
        return;
    terminationRequested = 0;
    EndProgram(255);
}

void EndOnHangUp() {
    terminal_ends::BoundWaits();
    trace::NoteRequestToEnd(SIGHUP);
    EndProgram(255);
}

} // namespace host

namespace msdos {

using namespace host;

void InstallHandlers() {
    if (handlersInstalled)
        return;
    if (wakePipe[0] < 0) {
        // Without it a key wait could not be cut short by a signal: the run does not start.
        if (pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0)
            EndOnSetUpFailure("pipe", errno);
        // Above the standard handles, which may be closed, so that the pipe never stands in for one.
        for (int& end : wakePipe) {
            end = AboveStandardHandles(end);
            if (end < 0)
                EndOnSetUpFailure("pipe", errno);
        }
    }

    struct sigaction divide {};
    divide.sa_sigaction = OnDivideError;
    divide.sa_flags = SA_SIGINFO;
    sigemptyset(&divide.sa_mask);
    sigaction(SIGFPE, &divide, &savedDivide);

    // A write past the file-size limit is a short write, as on a full disk, not the end of the process.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGXFSZ, &ignore, &savedFileSizeLimit);

    // The termination handlers stay to the process's end (see RestoreHandlers): the ones saved at the
    // first taking over are the ones from before the run.
    for (size_t i = 0; i < sizeof kTerminationSignals / sizeof(int); ++i)
        Install(kTerminationSignals[i], OnTermination, SA_RESTART, terminationSaved ? nullptr : &savedTermination[i]);
    terminationSaved = true;
    Install(SIGCONT, OnContinue, SA_RESTART, &savedContinue);
    for (size_t i = 0; i < sizeof kCrashSignals / sizeof(int); ++i)
        Install(kCrashSignals[i], OnCrash, SA_RESETHAND | SA_NODEFER, &savedCrash[i]);
    for (size_t i = 0; i < sizeof kEndingSignals / sizeof(int); ++i) {
        sigaction(kEndingSignals[i], nullptr, &savedEnding[i]);
        if (savedEnding[i].sa_handler != SIG_IGN)
            Install(kEndingSignals[i], OnCrash, SA_RESETHAND | SA_NODEFER, nullptr);
    }

    PrepareForStackOverflow();
    struct sigaction segmentation {};
    segmentation.sa_sigaction = OnSegmentationFault;
    segmentation.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND | SA_NODEFER;
    sigemptyset(&segmentation.sa_mask);
    sigaction(SIGSEGV, &segmentation, nullptr); // the one before is saved with the crashes'
    handlersInstalled = true;
}

void RestoreHandlers() {
    if (!handlersInstalled)
        return;
    sigaction(SIGFPE, &savedDivide, nullptr);
    sigaction(SIGXFSZ, &savedFileSizeLimit, nullptr);
    sigaction(SIGCONT, &savedContinue, nullptr);
    // The handlers are put back on the way to the process's end. A request to end (SIGTERM, SIGHUP,
    // SIGINT) that comes between here and the end must not end the process by its signal instead of
    // the end's exit code, as its default would: its handler stays, so that the first one is only
    // noted and a second one still ends a stuck end with 255. One ignored before the run is ignored.
    for (size_t i = 0; i < sizeof kTerminationSignals / sizeof(int); ++i)
        if (savedTermination[i].sa_handler == SIG_IGN)
            sigaction(kTerminationSignals[i], &savedTermination[i], nullptr);
    for (size_t i = 0; i < sizeof kCrashSignals / sizeof(int); ++i)
        sigaction(kCrashSignals[i], &savedCrash[i], nullptr);
    for (size_t i = 0; i < sizeof kEndingSignals / sizeof(int); ++i)
        sigaction(kEndingSignals[i], &savedEnding[i], nullptr);
    PutBackSignalStack();
    handlersInstalled = false;
}

} // namespace msdos

namespace pc {

using namespace host;

void InstallBreakHandler() {
    if (breakHandlerInstalled)
        return;
    Install(SIGINT, OnBreak, SA_RESTART, &savedBreak);
    breakHandlerInstalled = true;
}

void RestoreBreakHandler() {
    if (!breakHandlerInstalled)
        return;
    sigaction(SIGINT, &savedBreak, nullptr);
    breakHandlerInstalled = false;
}

} // namespace pc
