#pragma once

// The page's watcher of the MS-DOS calls: each call's start and end told to the page as the trace
// panel's lines and registers, the page's Step pausing at the start, and the page's fail rule
// (trace/call_failure.h) failing the call it names, the trace marking it as injected.

#include <stdint.h>

namespace web {

// From the start of the run on.
void WatchCalls();

} // namespace web
