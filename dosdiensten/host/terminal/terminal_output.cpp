#include "dosdiensten/host/terminal/terminal_output.h"

#include <errno.h>
#include <unistd.h>

#include "dosdiensten/decimal_text.h"
#include "dosdiensten/host/system/descriptors.h"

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
    const size_t count = held_;
    held_ = 0;
    (void)WriteAll(fd_, bytes_, count);
}

} // namespace host
