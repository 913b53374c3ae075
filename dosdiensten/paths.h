#pragma once

// Path expansion and splitting: text operations on DOS paths.

#include "dosdiensten/bounded_string.h"
#include "dosdiensten/dos_numbers.h"

// The path in full and in capitals: the current drive and its current directory put in front where
// the path names none, "." and ".." resolved (".." stops at the root), the first 79 characters kept.
// With C:\TEST current, "bestand.txt" gives "C:\TEST\BESTAND.TXT" and ".." gives "C:\". A drive
// that does not exist counts as being at its root. Changes nothing and sets no error.
BoundedString<PathLength> FExpand(TextView path);
// Splits the path into its directory part (up to the last backslash or colon), its name, and its
// extension (from the first dot after the directory part), each cut to its destination's maximum:
// "C:\TEST\BESTAND.TXT" gives "C:\TEST\", "BESTAND" and ".TXT". Changes no letter, checks nothing
// and sets no error.
void FSplit(TextView path, BoundedStringRef directory, BoundedStringRef name, BoundedStringRef extension);
