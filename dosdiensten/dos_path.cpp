/*
 * Turns a counted text into a zero-terminated one, cutting a longer path without notice.
 */
#include "dosdiensten/dos_path.h"

DosPath FormDosPath(TextView path) {
    DosPath formed;
    uint16_t length = path.length < 127 ? path.length : 127;
    for (uint16_t i = 0; i < length; ++i)
        formed.text[i] = static_cast<char>(path[i]);
    formed.text[length] = 0;
    return formed;
}
