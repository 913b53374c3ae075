// The console's lock between the program's thread and the frame thread: a signal handler on the
// thread that holds it is told so instead of waiting for ever, and another thread waits its turn.
#include <gtest/gtest.h>

#include <signal.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "dosdiensten/host/terminal/terminal_frames.h"

namespace {

host::ConsoleLock lock;
volatile sig_atomic_t takenInHandler = -1;

void TakeInHandler(int) {
    const bool taken = lock.Take();
    takenInHandler = taken ? 1 : 0;
    if (taken)
        lock.Give();
}

TEST(ConsoleLock, AHandlerOnTheHoldingThreadIsToldSoAndDoesNotWait) {
    struct sigaction action {
    }, saved;
    action.sa_handler = TakeInHandler;
    sigemptyset(&action.sa_mask);
    sigaction(SIGUSR1, &action, &saved);

    ASSERT_TRUE(lock.Take());
    raise(SIGUSR1); // the handler runs here, on this thread, while it holds the lock
    EXPECT_EQ(takenInHandler, 0);
    lock.Give();
    raise(SIGUSR1);
    EXPECT_EQ(takenInHandler, 1) << "free again, the handler takes it";
    sigaction(SIGUSR1, &saved, nullptr);
}

TEST(ConsoleLock, AnotherThreadWaitsUntilItIsGiven) {
    host::ConsoleLock shared;
    ASSERT_TRUE(shared.Take());
    std::atomic<bool> taken{false};
    std::thread other([&] {
        EXPECT_TRUE(shared.Take()) << "another thread never finds it held by itself";
        taken = true;
        shared.Give();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(taken) << "taken while held";
    shared.Give();
    other.join();
    EXPECT_TRUE(taken);
    EXPECT_TRUE(shared.Take());
    shared.Give();
}

} // namespace
