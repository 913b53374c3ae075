/*
 * Reads and sets attributes by the bound name, so the file need not be open; both set LastDosError
 * on success as well.
 */
#include "dosdiensten/file_steps.h"
#include "dosdiensten/files.h"
#include "dosdiensten/msdos.h"
#include "dosdiensten/search.h"

void ReadAttributes(FileVariable& file, uint16_t& attributes) {
    msdos::Result<uint16_t> read = msdos::GetAttributes(BoundNameText(file));
    attributes = read.Ok() ? read.value : 0;
    LastDosError = read.error;
}

void ApplyAttributes(FileVariable& file, uint16_t attributes) {
    LastDosError = msdos::SetAttributes(BoundNameText(file), attributes).error;
}
