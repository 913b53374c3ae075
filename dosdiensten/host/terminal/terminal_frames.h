#pragma once

// Output in frames. The program's thread renders the grid's changes into the renderer's buffer and
// writes a frame out at most about 60 times a second; a frame it leaves pending is written out by a
// thread of the console's own, which runs no program code and takes no signal, by the end of the
// frame's time. The two share the grid and the renderer under a ConsoleLock.

#include <stdint.h>

#include <atomic>

namespace host {

constexpr int64_t kFrameNanoseconds = 16'000'000; // about 60 frames a second

// A lock that knows which thread holds it. A stop run by a signal handler on the program's thread
// can find it held by that very thread, in the middle of a change of the grid or the renderer: it
// then goes on without the lock (which will never be given back, as the stop ends the process) and
// the renderer starts anew from what it knows. Safe within a signal handler: atomics and the futex.
class ConsoleLock {
  public:
    // True: taken for the calling thread, which gives it back. False: the calling thread holds it
    // already (a handler interrupted it), and must neither wait for it nor give it.
    bool Take();
    void Give();

  private:
    // The holder's mark (a number of its thread's own) shifted left by one; bit 0 tells that some
    // thread waits.
    std::atomic<uint32_t> word_{0};
};

class Frames {
  public:
    // A frame may go out now: none did for a frame's time.
    bool Due() const;
    // A frame went out now; one without text does not count against the frame rate.
    void Shown(bool withText);
    // A frame waits for its time. The frame thread is made the first time, and calls show (under no
    // lock: it takes the lock itself) once a pending frame's time has come. False when there is no
    // thread: it may not be made now (mayStart false), or could not be; the frame then goes out at
    // once.
    bool LeavePending(void (*show)(), bool mayStart);
    bool Pending() const { return pending_.load(std::memory_order_relaxed) != 0; }

  private:
    bool Start(void (*show)());
    static void* Run(void* frames);

    std::atomic<uint32_t> pending_{0}; // also the futex the thread sleeps on
    std::atomic<int64_t> lastShown_{INT64_MIN / 2};
    void (*show_)() = nullptr;
};

int64_t MonotonicNanoseconds();

} // namespace host
