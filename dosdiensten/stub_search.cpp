// Placeholder until the search lands; deleted by it.
#include "dosdiensten/search.h"
uint16_t LastDosError;
void FindFirst(TextView, uint16_t, SearchRecord&) { LastDosError = 18; }
void FindNextEntry(SearchRecord&) { LastDosError = 18; }
void SplitTimeStamp(uint32_t, DateAndTime& result) { result = {}; }
