// The console's own error discipline, before any channel is open (nothing reaches a screen).
#include <gtest/gtest.h>

#include "dosdiensten/console.h"
#include "dosdiensten/console_channel.h"

namespace {

// IoError and the two channels are shared by all the tests here, so each test starts with both
// channels closed and no error pending. TearDown clears the error again for whatever runs next.
struct ConsoleErrors : ::testing::Test {
    void SetUp() override {
        IoError = 0;
        InputChannel.state = ChannelState::Closed;
        OutputChannel.state = ChannelState::Closed;
        OutputChannel.position = 0;
    }
    void TearDown() override { IoError = 0; }
};

TEST_F(ConsoleErrors, OutputToAChannelNotOpenForOutputIs105) {
    WriteText("x");
    EXPECT_EQ(IoError, 105);
    // Cleared between the calls: a pending error stays as it is, so an old 105 would hide a call
    // that reported nothing.
    IoError = 0;
    WriteNumber(1, 0);
    EXPECT_EQ(IoError, 105);
    IoError = 0;
    EndLine();
    EXPECT_EQ(IoError, 105);
}

TEST_F(ConsoleErrors, ReadingFromAChannelNotOpenForInputIs104) {
    // With output open, the closed input channel is what is left to complain about.
    OutputChannel.state = ChannelState::Output;
    WaitForEnter();
    EXPECT_EQ(IoError, 104);
}

TEST_F(ConsoleErrors, APendingErrorStopsOutputAndInputAndStaysAsItIs) {
    // Both channels are open, so the pending error alone can hold the calls back; the position
    // still at 0 shows that no output was stored.
    OutputChannel.state = ChannelState::Output;
    InputChannel.state = ChannelState::Input;
    IoError = 3;
    WriteText("abc", 10);
    WriteNumber(12345, 0);
    EndLine();
    WaitForEnter(); // returns at once: no key is read
    EXPECT_EQ(IoError, 3);
    EXPECT_EQ(OutputChannel.position, 0);
}

TEST_F(ConsoleErrors, TakeIoErrorReturnsThePendingNumberOnce) {
    IoError = 150;
    EXPECT_EQ(TakeIoError(), 150);
    EXPECT_EQ(TakeIoError(), 0);
    CheckIo(); // nothing pending: returns
}

} // namespace
