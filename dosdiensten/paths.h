#pragma once

// Path expansion and splitting: text operations on DOS paths.

#include "dosdiensten/bounded_string.h"

BoundedString<79> FExpand(TextView path);
void FSplit(TextView path, BoundedStringRef directory, BoundedStringRef name, BoundedStringRef extension);
