#include "dosdiensten/host/terminal/terminal_output.h"

#include <errno.h>
#include <unistd.h>

#include "dosdiensten/decimal_text.h"
#include "dosdiensten/host/terminal/recording.h"

namespace host {

void TerminalOutput::Put(const char* bytes, size_t count) {
    for (size_t i = 0; i < count; ++i)
        Put(bytes[i]);
}

void TerminalOutput::PutText(const char* text) {
    while (*text != 0)
        Put(*text++);
}

void TerminalOutput::PutNumber(unsigned value) {
    const DecimalText digits = UnsignedDecimalTextOf(value);
    Put(reinterpret_cast<const char*>(digits.characters), digits.length);
}

void TerminalOutput::Flush() {
    const char* next = bytes_;
    size_t left = held_;
    held_ = 0;
    recorder::Output(next, left);
    while (left > 0) {
        const ssize_t written = write(fd_, next, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        next += written;
        left -= static_cast<size_t>(written);
    }
}

} // namespace host
