#pragma once

// What every part of the host layer does with a descriptor of its own: keep it off 0, 1 and 2, and
// write to it whole.

#include <errno.h>
#include <stddef.h>
#include <sys/types.h>

namespace host {

// A descriptor of the layer's own moved above 0, 1 and 2 (closed when the program started, they
// would otherwise be taken for standard input or output).
int AboveStandardHandles(int fd);

// Moves count bytes by calls of move(done), each a read or write of the bytes from done on (write,
// or pread and pwrite at the offset moved on by done), again after EINTR and after a short count.
// Returns the bytes moved: count, or fewer when a call moved none (errno tells; 0 for the end of a
// file). Safe within a signal handler.
template <class Move> size_t MoveAll(size_t count, Move move) {
    size_t done = 0;
    while (done < count) {
        const ssize_t moved = move(done);
        if (moved < 0 && errno == EINTR)
            continue;
        if (moved == 0)
            errno = 0;
        if (moved <= 0)
            break;
        done += static_cast<size_t>(moved);
    }
    return done;
}

// Writes all the bytes, again after EINTR and after a short write; false when the host takes no
// more (errno tells), some bytes perhaps written. Safe within a signal handler.
bool WriteAll(int fd, const void* data, size_t count);

} // namespace host
