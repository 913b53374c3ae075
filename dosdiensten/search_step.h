#pragma once

// What the first and the following steps of a search share.

#include "dosdiensten/msdos.h"
#include "dosdiensten/search.h"

// The platform's outcome into LastDosError; on success the zero-terminated name counted in place.
void FinishSearchStep(SearchRecord& record, msdos::Status status);
