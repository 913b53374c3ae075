#pragma once

// The console (screen output with field widths, the line read), the pending input/output error and
// the ends of a run (RunTimeStop and EndProgram, with BreakPending, in upcalls.h).

#include <stdint.h>

#include "dosdiensten/bounded_string.h"
#include "dosdiensten/upcalls.h"

extern uint16_t IoError;      // 0 = no error pending
extern uint8_t TextAttribute; // given to every character written and every cell blanked

void WriteText(TextView text, int16_t width = 0);
void WriteNumber(int32_t value, int16_t width = 0);
void EndLine();
void ClearScreen();
void WaitForEnter();
void NumberToText(int32_t value, int16_t width, BoundedStringRef destination);
uint16_t TakeIoError();
// Stops the run while an error is pending; the stop names the code right after this call.
[[gnu::noinline]] void CheckIo();
