// The terminal's fixed output buffer: written out when full and when flushed, in order, whole; a
// full terminal waited for, for ever while the run goes on, for a bounded time once it is ending.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <time.h>

#include <string>
#include <thread>

#include "dosdiensten/host/terminal/terminal_output.h"
#include "pipe.h"

namespace {

using host::TerminalOutput;

// A pipe whose write end does not block, as the terminal's descriptor, and holds one page.
struct SmallPipe : Pipe {
    SmallPipe() {
        fcntl(fds[1], F_SETPIPE_SZ, 4096);
        fcntl(fds[1], F_SETFL, O_NONBLOCK);
    }
};

std::string Letters(size_t count) {
    std::string letters;
    for (size_t i = 0; i < count; ++i)
        letters += static_cast<char>('a' + i % 26);
    return letters;
}

void Pause(long milliseconds) {
    const struct timespec pause = {milliseconds / 1000, milliseconds % 1000 * 1'000'000};
    nanosleep(&pause, nullptr);
}

TEST(TerminalOutput, HoldsWhatFitsAndWritesAFullBufferBeforeTakingMore) {
    Pipe pipe;
    TerminalOutput output(pipe.WriteEnd());
    std::string sent;
    for (size_t i = 0; i < TerminalOutput::kCapacity + 10; ++i)
        sent += static_cast<char>('a' + i % 26);
    output.Put(sent.data(), TerminalOutput::kCapacity);
    EXPECT_EQ(pipe.Take(), "") << "a full buffer waits for its next byte or a flush";
    output.Put(sent.data() + TerminalOutput::kCapacity, 10);
    EXPECT_EQ(pipe.Take(), sent.substr(0, TerminalOutput::kCapacity));
    EXPECT_EQ(output.Held(), 10u);
    output.Flush();
    EXPECT_EQ(pipe.Take(), sent.substr(TerminalOutput::kCapacity));
    EXPECT_EQ(output.Held(), 0u);
}

TEST(TerminalOutput, TextAndDecimalNumbers) {
    Pipe pipe;
    TerminalOutput output(pipe.WriteEnd());
    output.PutText("\x1b[");
    for (unsigned value : {0u, 7u, 25u, 4294967295u}) {
        output.PutNumber(value);
        output.Put(';');
    }
    output.Flush();
    EXPECT_EQ(pipe.Take(), "\x1b[0;7;25;4294967295;");
}

TEST(TerminalOutput, AFailingDescriptorDropsWhatItHeld) {
    TerminalOutput output(-1);
    output.PutText("lost");
    output.Flush();
    EXPECT_EQ(output.Held(), 0u);
}

TEST(TerminalOutput, WaitsForAFullTerminalAndLosesNothing) {
    SmallPipe pipe;
    TerminalOutput output(pipe.WriteEnd());
    const std::string sent = Letters(5 * TerminalOutput::kCapacity + 3);
    std::string taken;
    std::thread reader([&] {
        Pause(300); // longer than a wait's slice
        while (taken.size() < sent.size()) {
            taken += pipe.Take();
            Pause(1);
        }
    });
    output.Put(sent.data(), sent.size());
    output.Flush();
    reader.join();
    EXPECT_EQ(taken, sent);
    EXPECT_FALSE(output.GivenUp());
}

// Once the waits are bounded (for the rest of the process: hence a child), a terminal that takes no
// more is given up, and nothing more waits for it.
TEST(TerminalOutput, GivesUpATerminalThatTakesNoMoreOnceTheWaitsAreBounded) {
    EXPECT_EXIT(
        {
            SmallPipe pipe;
            TerminalOutput output(pipe.WriteEnd());
            const std::string sent = Letters(4 * TerminalOutput::kCapacity);
            host::BoundTerminalWaits();
            output.Put(sent.data(), sent.size());
            output.Flush();
            const bool givenUp = output.GivenUp();
            const std::string reached = pipe.Take();
            output.PutText("lost");
            output.Flush();
            exit(givenUp && !reached.empty() && sent.starts_with(reached) && pipe.Take().empty() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

} // namespace
