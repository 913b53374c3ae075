/*
 * Continues the search whose state record holds, making it the transfer area again.
 */
#include "dosdiensten/msdos.h"
#include "dosdiensten/search.h"
#include "dosdiensten/search_step.h"

void FindNextEntry(SearchRecord& record) {
    msdos::SetTransferArea(&record);
    FinishSearchStep(record, msdos::FindNext());
}
