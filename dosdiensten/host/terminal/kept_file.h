#pragma once

// A file that a variable of the environment names for a facility beside the program (the screens
// kept, the recording): made anew before the program's first step.

namespace host {

// The descriptor of the file the variable names, made anew for writing and kept above the standard
// handles; -1 when the variable is unset or empty. One that cannot be made ends the process with the
// set-up failure's exit code, 254, naming the variable and the file.
int OpenFileNamedBy(const char* variable);

} // namespace host
