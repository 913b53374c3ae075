#pragma once

#include "dosdiensten/msdos.h"

namespace host {

// A code address as its offset from the start of the program's loaded image, high and low 16 bits:
// `addr2line -e <program> 0xHHHHLLLL` names its source line.
CodeLocation ImageLocation(const void* codeAddress);

} // namespace host
