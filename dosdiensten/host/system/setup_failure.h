#pragma once

// A layer that cannot start names the cause and ends before the program's first step.

namespace host {

// The exit code of a host set-up failure: distinct from 0, 255 and every stop number.
inline constexpr int kSetUpFailureExit = 254;

// Writes "<program>: <what>: <the host error's text>" to standard error and ends the process with
// kSetUpFailureExit. Nothing of the program has run yet, and the terminal's modes are as they were:
// every set-up that can fail comes before the terminal's raw mode.
[[noreturn]] void EndOnSetUpFailure(const char* what, int error);

} // namespace host
