#pragma once

// What every part of the host layer does with a descriptor of its own: keep it off 0, 1 and 2, and
// write to it whole.

#include <stddef.h>

namespace host {

// A descriptor of the layer's own moved above 0, 1 and 2 (closed when the program started, they
// would otherwise be taken for standard input or output).
int AboveStandardHandles(int fd);

// Writes all the bytes, again after EINTR and after a short write; false when the host takes no
// more (errno tells), some bytes perhaps written. Safe within a signal handler.
bool WriteAll(int fd, const void* data, size_t count);

} // namespace host
