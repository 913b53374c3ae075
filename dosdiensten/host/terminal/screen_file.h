#pragma once

// The screens that DOSDIENSTEN_SCREEN=FILE keeps: the grid's rows as text, written to FILE at each
// key wait and at the end of the run, each screen headed by a line that says what caused it:
//
//   -- waiting for a key --
//   -- end, exit code 0 --
//   -- end by signal 11 --
//
// and then every row of the screen, in UTF-8, its trailing blanks cut. Off unless the variable is
// set: each hook is then one branch. A screen goes out with one write() from a buffer made at the
// start, so that the end from a signal handler writes its own.

#include <stdint.h>

#include "dosdiensten/host/terminal/screen_grid.h"

namespace host {

extern bool keepingScreens;

namespace screens {

// Before the program's first step, once the screen's shape is known: opens (makes anew) the file
// the variable names. One that cannot be made ends the process with exit code 254.
void OpenFromEnvironment(pc::ScreenShape shape);

void WriteSlow(const ScreenGrid& grid, const char* heading, int number);
inline void AtKeyWait(const ScreenGrid& grid) {
    if (keepingScreens) [[unlikely]]
        WriteSlow(grid, "-- waiting for a key --", -1);
}
inline void AtEnd(const ScreenGrid& grid, int exitCode) {
    if (keepingScreens) [[unlikely]]
        WriteSlow(grid, "-- end, exit code ", exitCode);
}
inline void AtSignalEnd(const ScreenGrid& grid, int signal) {
    if (keepingScreens) [[unlikely]]
        WriteSlow(grid, "-- end by signal ", signal);
}

} // namespace screens
} // namespace host
