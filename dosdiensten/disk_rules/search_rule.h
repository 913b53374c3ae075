#pragma once

// Which entries a search's attribute mask lets through.

#include <stdint.h>

namespace msdos {

// An entry with none of Hidden, SystemFile, Directory and VolumeLabel passes any mask; one with any of
// Hidden, SystemFile or Directory only when the mask holds each of them that it has. A volume label
// passes only a mask that asks for it, and a mask of VolumeLabel alone passes nothing else.
// ReadOnly and Archive in the mask change nothing.
bool PassesMask(uint8_t attributes, uint16_t mask);

} // namespace msdos
