// The terminal's fixed output buffer: written out when full and when flushed, in order, whole.
#include <gtest/gtest.h>

#include <string>

#include "dosdiensten/host/terminal/terminal_output.h"
#include "pipe.h"

namespace {

using host::TerminalOutput;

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

} // namespace
