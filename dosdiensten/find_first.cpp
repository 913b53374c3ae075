/*
 * Starts a search on at most 79 pattern characters; record becomes the transfer area first,
 * because MS-DOS writes the found entry there.
 */
#include "dosdiensten/msdos.h"
#include "dosdiensten/search.h"
#include "dosdiensten/search_step.h"

void FindFirst(TextView pattern, uint16_t mask, SearchRecord& record) {
    char text[80];
    uint16_t length = pattern.length < 79 ? pattern.length : 79;
    for (uint16_t i = 0; i < length; ++i)
        text[i] = static_cast<char>(pattern[i]);
    text[length] = 0;
    msdos::SetTransferArea(&record);
    FinishSearchStep(record, msdos::FindFirst(text, mask));
}
