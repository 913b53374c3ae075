#pragma once

// Memory the host cannot give. Before the program's first step that ends the run as a set-up
// failure: exit 254, the cause on standard error. From the first step on, a failing allocation
// throws std::bad_alloc, as the C++ run-time has it, and each MS-DOS function of the layer is a
// boundary that it does not pass: the call fails there with error 8 (not enough memory), its
// resources given back by their holders on the way. A reserve of a few kilobytes, given back at
// the failure, keeps room for the exception itself, also where the run-time could not make its own
// emergency store at the start.

#include "dosdiensten/msdos.h"

namespace host {

// From the process's start, before any other constructor: a failing allocation is a set-up
// failure from now on, and the reserve is made.
void BeginSetUp();
// Right before the program's first step: a failing allocation throws std::bad_alloc from now on.
void EndSetUp();

// For the handler of the function-try-block round an MS-DOS function: the reserve made again where
// the host gives it, and the failure the call gives back, error 8. Use: `catch (const
// std::bad_alloc&) { return host::NotEnoughMemory(); }`.
msdos::Failure NotEnoughMemory();

} // namespace host
