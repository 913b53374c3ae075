#pragma once

// The two console channels (the keyboard's line and the screen's output) and what passes between
// them and the screen. Internal to the console.

#include <stdint.h>

#include "dosdiensten/pc.h"

enum class ChannelState : uint8_t { Closed, Input, Output };

struct ConsoleChannel {
    static constexpr uint8_t capacity = 128;

    ChannelState state;
    uint8_t position; // the next character to read, or the number gathered for output
    uint8_t end;      // input only: one past the last character of the line held
    uint8_t buffer[capacity];
};

extern ConsoleChannel InputChannel;
extern ConsoleChannel OutputChannel;
extern pc::ScreenShape ConsoleShape;

void OpenConsoleChannels();
// The input channel first, then the output channel, which shows what it still holds.
void CloseConsoleChannels();

// The output channel is open for output; the caller has checked.
void GatherOutput(uint8_t character);
// What the output channel has gathered goes to the screen; then EndRunOnBreak.
void PassOnOutput();

// Ctrl-Break, when it has come: the mark on the screen and the end of the run.
void EndRunOnBreak();
