#pragma once

// The DOS attribute byte of a host entry: user.DOSATTRIB where the file has it, else derived.

#include <stdint.h>

namespace host {

uint8_t ReadDosAttributes(const char* hostPath);
// Writes user.DOSATTRIB and keeps the owner-write bit in step with ReadOnly; a DOS error number.
uint16_t WriteDosAttributes(const char* hostPath, uint8_t attributes);

} // namespace host
