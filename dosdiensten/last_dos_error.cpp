/*
 * Defines the one LastDosError that its users share, zero at the start.
 */
#include "dosdiensten/search.h"

uint16_t LastDosError;
