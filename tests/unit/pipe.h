#pragma once

// A pipe for code that writes to a descriptor: the test reads back what has reached it so far.

#include <fcntl.h>
#include <unistd.h>

#include <string>

struct Pipe {
    int fds[2] = {-1, -1};

    Pipe() {
        if (pipe2(fds, O_CLOEXEC) == 0)
            fcntl(fds[0], F_SETFL, O_NONBLOCK);
    }
    ~Pipe() {
        for (int fd : fds)
            if (fd >= 0)
                close(fd);
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;

    int WriteEnd() const { return fds[1]; }
    std::string Take() {
        std::string bytes;
        char chunk[4096];
        for (ssize_t count; (count = read(fds[0], chunk, sizeof chunk)) > 0;)
            bytes.append(chunk, static_cast<size_t>(count));
        return bytes;
    }
};
