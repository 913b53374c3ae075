#pragma once

// What the page gives the program (the module "lab" of the WebAssembly imports). The calls marked
// as waiting may pause the run: the page lets the browser go on (Asyncify unwinds the stack and
// winds it back), so a wait for a key or a step never freezes the page.

#include <stddef.h>
#include <stdint.h>

#define DOSDIENSTEN_PAGE_IMPORT(name) __attribute__((import_module("lab"), import_name(#name)))

extern "C" {

// Waiting: the next key, as code | scan << 8; 0 when Ctrl-Break cut the wait short.
DOSDIENSTEN_PAGE_IMPORT(wait_key) uint32_t lab_wait_key();
// Whether a key is waiting.
DOSDIENSTEN_PAGE_IMPORT(key_waiting) uint32_t lab_key_waiting();
// The cells changed: the page draws them (pairs of character and attribute, row by row, in the shape lab_screen_rows and
// lab_screen_columns give) and the cursor.
DOSDIENSTEN_PAGE_IMPORT(present) void lab_present(const uint8_t* cells, uint32_t row, uint32_t column);
DOSDIENSTEN_PAGE_IMPORT(beep) void lab_beep();
// The stop message's characters (06h), shown under the screen.
DOSDIENSTEN_PAGE_IMPORT(message) void lab_message(uint32_t character);
// Waiting only when the run never goes on: the run ended with this exit code.
DOSDIENSTEN_PAGE_IMPORT(end_run) void lab_end_run(uint32_t exitCode);
// Waiting: an MS-DOS call starts, its trace line and its registers (UTF-8); the error to fail it
// with, 0 for none. The page may pause here (Step).
DOSDIENSTEN_PAGE_IMPORT(call_starting)
uint32_t lab_call_starting(uint32_t function, const char* line, size_t lineLength, const char* registers,
                           size_t registersLength);
// The call ended: what came back and its registers.
DOSDIENSTEN_PAGE_IMPORT(call_ended)
void lab_call_ended(uint32_t function, const char* result, size_t resultLength, const char* registers,
                    size_t registersLength);
// The clock: the packed date (high word) and time (low word), and the hundredths.
DOSDIENSTEN_PAGE_IMPORT(now) uint32_t lab_now(uint32_t* hundredths);
}
