#pragma once

// What the handler of interrupt 24h leaves for the call that met the critical error: it answers
// "fail" (or, where DOS does not allow that answer, returns straight to the program with the carry
// set) and records the device code here. CallDos turns it into the call's error number.

#include <stdint.h>

extern "C" volatile bool CriticalErrorSeen;
extern "C" volatile uint16_t CriticalDeviceCode; // the handler's DI; the low byte is the code 0-12
