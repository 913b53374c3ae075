#include "dosdiensten/host/terminal/terminal_output.h"

#include <errno.h>
#include <poll.h>
#include <stdint.h>
#include <unistd.h>

#include "dosdiensten/decimal_text.h"
#include "dosdiensten/host/system/descriptors.h"
#include "dosdiensten/host/terminal/recording.h"
#include "dosdiensten/host/terminal/terminal_frames.h"

namespace host {

namespace {

// All the time a terminal that takes no more output may hold the end of a run, counted from the first
// wait once the waits are bounded. A terminal that still reads takes a screen in far less.
constexpr int64_t kEndingWaitNanoseconds = 1'000'000'000;
// An unbounded wait looks this often whether the waits have become bounded meanwhile: the frame
// thread, which takes no signal, must see it too.
constexpr int kWaitSliceMilliseconds = 100;

// Lock-free atomics: read and written by the program's thread, its signal handlers and the frame
// thread.
std::atomic<bool> waitsBounded{false};
std::atomic<int64_t> endingDeadline{0}; // 0: no bounded wait yet

static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int64_t>::is_always_lock_free);

// Milliseconds left for bounded waits, the first of which sets the deadline; 0 when none is left.
int EndingMillisecondsLeft() {
    const int64_t now = MonotonicNanoseconds();
    int64_t deadline = 0;
    if (endingDeadline.compare_exchange_strong(deadline, now + kEndingWaitNanoseconds))
        deadline = now + kEndingWaitNanoseconds;
    if (deadline <= now)
        return 0;
    return static_cast<int>((deadline - now + 999'999) / 1'000'000);
}

} // namespace

void BoundTerminalWaits() {
    waitsBounded.store(true, std::memory_order_relaxed);
}

bool TerminalWaitsBounded() {
    return waitsBounded.load(std::memory_order_relaxed);
}

void TerminalOutput::Put(const char* bytes, size_t count) {
    for (size_t i = 0; i < count; ++i)
        Put(bytes[i]);
}

void TerminalOutput::PutText(const char* text) {
    while (*text != 0)
        Put(*text++);
}

void TerminalOutput::PutNumber(unsigned value) {
    const DecimalText digits = UnsignedDecimalTextOf(value);
    Put(reinterpret_cast<const char*>(digits.characters), digits.length);
}

void TerminalOutput::Flush() {
    const size_t count = held_;
    held_ = 0;
    recorder::Output(bytes_, count);
    // A full terminal is waited for; once the waits are given up, what is left is dropped.
    MoveAll(count, [&](size_t done) -> ssize_t {
        for (;;) {
            if (GivenUp())
                return 0;
            const ssize_t written = write(fd_, bytes_ + done, count - done);
            if (written < 0 && errno == EAGAIN && WaitForRoom())
                continue;
            return written;
        }
    });
}

bool TerminalOutput::WaitForRoom() {
    for (;;) {
        int timeout = kWaitSliceMilliseconds;
        if (TerminalWaitsBounded()) {
            const int left = EndingMillisecondsLeft();
            if (left == 0) {
                givenUp_.store(true, std::memory_order_relaxed);
                return false;
            }
            timeout = left < timeout ? left : timeout;
        }
        struct pollfd room = {fd_, POLLOUT, 0};
        if (poll(&room, 1, timeout) > 0)
            return true;
    }
}

} // namespace host
