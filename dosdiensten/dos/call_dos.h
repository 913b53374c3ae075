#pragma once

// Interrupt 21h as the MS-DOS functions call it, with what the handler of interrupt 24h leaves for
// the call that met a critical error: it answers "fail" (or, where DOS does not allow that answer,
// returns straight to the program with the carry set) and records the device code here.

#include <stdint.h>

#include "dosdiensten/dos/registers.h"

extern "C" volatile bool CriticalErrorSeen;
extern "C" volatile uint16_t CriticalDeviceCode; // the handler's DI; the low byte is the code 0-12

namespace dos {

// Calls interrupt 21h and gives the MS-DOS error number of the call, 0 when it succeeded. A critical
// error met during the call gives 150 + the device code, or FFFFh for the functions below 39h, which
// have no error number of their own.
uint16_t CallDos(Registers& r);

} // namespace dos
