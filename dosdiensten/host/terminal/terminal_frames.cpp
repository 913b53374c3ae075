/*
 * Keeps two threads from using the grid and the renderer at once, and paces the frames they write.
 * When Due says no, the program's thread calls LeavePending, which sets pending_ and wakes the
 * frame thread; that thread sleeps until lastShown_ is a frame's time old, then calls show_.
 * Shown, called by whichever thread drew, clears pending_.
 */
#include "dosdiensten/host/terminal/terminal_frames.h"

#include <errno.h>
#include <limits.h>
#include <linux/futex.h>
#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

namespace host {

namespace {

// The mark of the calling thread in a ConsoleLock, given at its first use.
std::atomic<uint32_t> marksGiven{0};
thread_local uint32_t lockMark = 0;

uint32_t LockMark() {
    // Marks count from 1, so a held word is never 0, which means free: the first mark gives 2, or
    // 3 with the waiting bit.
    if (lockMark == 0)
        lockMark = marksGiven.fetch_add(1, std::memory_order_relaxed) + 1;
    return lockMark;
}

// Returns at once if the word no longer holds `expected`, and may wake early, so callers look at
// the word again.
void FutexWait(std::atomic<uint32_t>& word, uint32_t expected) {
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAIT_PRIVATE, expected, nullptr, nullptr, 0);
}

void FutexWake(std::atomic<uint32_t>& word) {
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
}

static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t) &&
              std::atomic<uint32_t>::is_always_lock_free);

} // namespace

int64_t MonotonicNanoseconds() {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1'000'000'000LL + now.tv_nsec;
}

bool ConsoleLock::Take() {
    const uint32_t mine = LockMark() << 1;
    uint32_t seen = 0;
    if (word_.compare_exchange_strong(seen, mine, std::memory_order_acquire))
        return true;
    if ((seen >> 1) == (mine >> 1))
        return false;
    for (;;) {
        if (seen == 0) {
            // Taken with the waiting bit, since others may still wait.
            if (word_.compare_exchange_weak(seen, mine | 1, std::memory_order_acquire))
                return true;
            continue;
        }
        // The waiting bit must be in the word before the sleep, since Give wakes others only when
        // it finds it.
        if ((seen & 1) == 0 && !word_.compare_exchange_weak(seen, seen | 1, std::memory_order_relaxed))
            continue;
        FutexWait(word_, seen | 1);
        seen = word_.load(std::memory_order_relaxed);
    }
}

void ConsoleLock::Give() {
    if (word_.exchange(0, std::memory_order_release) & 1)
        FutexWake(word_);
}

bool Frames::Due() const {
    // lastShown_ starts far in the past, so the first frame is due; at half the minimum the
    // subtraction cannot overflow.
    return MonotonicNanoseconds() - lastShown_.load(std::memory_order_relaxed) >= kFrameNanoseconds;
}

void Frames::Shown(bool withText) {
    if (withText)
        lastShown_.store(MonotonicNanoseconds(), std::memory_order_relaxed);
    pending_.store(0, std::memory_order_relaxed);
}

bool Frames::LeavePending(void (*show)(), bool mayStart) {
    if (show_ == nullptr && (!mayStart || !Start(show)))
        return false;
    // Only the change from 0 to 1 wakes the thread; a frame already pending needs no second wake.
    if (pending_.load(std::memory_order_relaxed) == 0 && pending_.exchange(1, std::memory_order_release) == 0)
        FutexWake(pending_);
    return true;
}

void* Frames::Run(void* argument) {
    Frames& frames = *static_cast<Frames*>(argument);
    for (;;) {
        while (frames.pending_.load(std::memory_order_acquire) == 0)
            FutexWait(frames.pending_, 0);
        // A frame shown by the program's thread meanwhile moves the time on.
        for (;;) {
            // Last shown at 100 ms gives 116 ms; a frame with text at 110 ms moves it to 126 ms.
            const int64_t due = frames.lastShown_.load(std::memory_order_relaxed) + kFrameNanoseconds;
            if (MonotonicNanoseconds() >= due)
                break;
            const struct timespec until = {static_cast<time_t>(due / 1'000'000'000),
                                           static_cast<long>(due % 1'000'000'000)};
            clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr);
        }
        // pending_ may have been cleared during the sleep, so show_ has to check it again under
        // the lock.
        frames.show_();
    }
    return nullptr;
}

bool Frames::Start(void (*show)()) {
    // Set before the thread exists, which reads it without a lock.
    show_ = show;
    // The thread takes no signal: each handler runs on the program's thread, whose stop may find
    // the lock held by the frame thread and wait for it, never the other way round.
    sigset_t all, kept;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &kept);
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, 64 * 1024);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_t thread;
    const bool made = pthread_create(&thread, &attributes, Run, this) == 0;
    pthread_attr_destroy(&attributes);
    pthread_sigmask(SIG_SETMASK, &kept, nullptr);
    // Back to null, so that a later LeavePending tries again.
    if (!made)
        show_ = nullptr;
    return made;
}

} // namespace host
