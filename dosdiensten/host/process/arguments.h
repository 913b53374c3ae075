#pragma once

// The process's arguments, kept by the entry for the command tail and argument 0.

namespace host {

// Called once by main, before the run.
void KeepArguments(int count, char** arguments);

} // namespace host
