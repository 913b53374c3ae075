/*
 * Zeroes a file variable byte by byte, marks it closed and stores its name as zero-ended text.
 */
#include "dosdiensten/file_steps.h"
#include "dosdiensten/files.h"

void FormBoundName(TextView name, uint8_t (&destination)[80]) {
    uint16_t length = 0;
    // Stopping at 79 leaves room in the 80 bytes for the ending zero.
    while (length < 79 && length < name.length && name[length] != 0) {
        destination[length] = name[length];
        ++length;
    }
    destination[length] = 0;
}

void BindName(FileVariable& file, TextView name) {
    auto* bytes = reinterpret_cast<uint8_t*>(&file);
    for (size_t i = 0; i < sizeof file; ++i)
        bytes[i] = 0;
    file.OpenState = FileState::Closed;
    FormBoundName(name, file.BoundName);
}
