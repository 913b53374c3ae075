#pragma once

// The main thread's stack as the host's stand-in for the stack check: a fault just below the lowest
// address the stack may grow to is a stack overflow, handled on a signal stack of the layer's own.

namespace host {

// Finds where the stack may grow to and gives the signal handlers their own stack.
void PrepareForStackOverflow();
// Puts the signal stack that was there before back (not possible while running on ours).
void PutBackSignalStack();
bool InStackGuard(const void* address);

} // namespace host
