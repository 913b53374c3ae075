#include "dosdiensten/search_step.h"

void FinishSearchStep(SearchRecord& record, msdos::Status status) {
    if (!status.Ok()) {
        LastDosError = status.error;
        return;
    }
    // 13 bytes: up to 12 characters and their zero become the count and the same characters.
    uint8_t* name = reinterpret_cast<uint8_t*>(&record.Name);
    uint8_t count = 0;
    while (count < 12 && name[count] != 0)
        ++count;
    for (uint8_t i = count; i > 0; --i)
        name[i] = name[i - 1];
    name[0] = count;
    LastDosError = 0;
}
