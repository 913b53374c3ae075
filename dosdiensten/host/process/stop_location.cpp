#include "dosdiensten/host/process/stop_location.h"

#include <stdint.h>

extern "C" const char __executable_start;

namespace host {

CodeLocation ImageLocation(const void* codeAddress) {
    const uint32_t offset = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(codeAddress) -
                                                  reinterpret_cast<uintptr_t>(&__executable_start));
    return {static_cast<uint16_t>(offset >> 16), static_cast<uint16_t>(offset)};
}

} // namespace host

namespace msdos {

// The code right after a call often belongs to the next source line already; one byte back is the
// call instruction itself, whose line is the failing check's.
CodeLocation LocationOf(const void* codeAddress) {
    return host::ImageLocation(static_cast<const char*>(codeAddress) - 1);
}

} // namespace msdos
