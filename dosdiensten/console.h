#pragma once

// The console: screen output with field widths, the line read from the keyboard, the pending
// input/output error IoError, and the two ends of a run (RunTimeStop and EndProgram, with
// BreakPending, in upcalls.h). A program writes a line as one statement: WriteText and WriteNumber
// pieces, EndLine, then one CheckIo.

#include <stdint.h>

#include "dosdiensten/bounded_string.h"
#include "dosdiensten/upcalls.h"

// The pending input/output error: 0 when none is pending. A failing file or directory operation
// stores its error number here; no successful operation clears it, only TakeIoError does.
extern uint16_t IoError;
// The attribute of every character written and every cell blanked: at the start the one of the cell
// under the cursor with bit 7 cleared (07h, the terminal's own colours, on Linux).
extern uint8_t TextAttribute;

// Writes the text after (width - length) blanks when the width is larger than its length; the text
// is never cut. What is written shows at EndLine, or when 128 characters have gathered. While IoError
// is not 0 it does nothing; on an output channel that is not open it sets IoError to 105.
void WriteText(TextView text, int16_t width = 0);
// Writes the value's decimal text, "-" before a negative one, right-aligned in the field as WriteText
// does: 1234 with width 10 is six blanks and 1234, with width 0 just 1234. Errors as WriteText.
void WriteNumber(int32_t value, int16_t width = 0);
// Ends the line with CR and LF and shows all that was written; on the bottom row the screen scrolls
// up one row. A line of exactly the screen's width leaves an empty row after it. Errors as WriteText.
void EndLine();
// Blanks every cell with TextAttribute and puts the cursor at row 0, column 0, at once. Sets no error.
void ClearScreen();
// Reads one line from the keyboard and discards it (on Linux from the terminal; from standard input
// only where there is none): the keys typed are echoed until Enter; back space and Ctrl-S erase a character,
// Esc and Ctrl-A the line, Ctrl-D and Ctrl-F bring back what was erased; at most 126 characters. While
// IoError is not 0 it reads nothing; on an input channel that is not open it sets IoError to 104.
void WaitForEnter();
// Reads one typed line from the keyboard into the line, as WaitForEnter reads it (the same keys, at
// most 126 characters), and keeps it: without the Enter, cut to the line's maximum. While IoError is
// not 0 it reads nothing and the line is left as it was; on an input channel that is not open it
// sets IoError to 104.
void ReadLine(BoundedStringRef line);
// The value of a whole number's decimal text: blanks before and after, a sign "+" or "-", then one
// digit or more, from -2147483648 to 2147483647. Returns 0 with the value, or 106 for a text that is
// no such number (empty, a letter, a number too large), the value then 0. Sets neither IoError nor
// LastDosError, so nothing later is silenced.
uint16_t ParseNumber(TextView text, int32_t& value);
// The value's decimal text, right-aligned in the field, cut to the destination's maximum: 123456
// into a BoundedString<4> gives "1234". Sets no error.
void NumberToText(int32_t value, int16_t width, BoundedStringRef destination);
// Returns IoError and sets it to 0, for a step whose failure the program handles itself.
uint16_t TakeIoError();
// While IoError is not 0: RunTimeStop with that number, at the location right after this call.
// Otherwise nothing.
[[gnu::noinline]] void CheckIo();
