#pragma once

// The expansion of a path, apart from the platform that answers its two questions. As every pure
// unit of the services, it is given the platform as an object of the caller's type, here Queries:
//   uint8_t CurrentDrive();                                                // 0 = A:
//   msdos::Status CurrentDirectory(uint8_t drive, char (&directory)[msdos::kCurrentDirectorySize]);  // 1 = A:
// msdos.h behind a thin adapter (paths.cpp), or a table in a test.

#include <stdint.h>

#include "dosdiensten/bounded_string.h"
#include "dosdiensten/msdos.h"

// The text as it is copied: drive and colon, "\", the current directory, the rest of the path.
// "." and ".." are resolved at each "\" and at the end, so the text never holds more than what it
// is given; a rest beyond 255 characters is not looked at.
class PathNormaliser {
  public:
    void Put(uint8_t character);
    BoundedString<PathLength> Finish();

  private:
    static constexpr uint16_t capacity = 2 + 1 + msdos::kCurrentDirectoryLength + 1 + 255;

    void Keep(uint8_t character);
    template <size_t N> bool EndsWith(const char (&tail)[N]) const;
    void ResolveLastComponent();

    uint8_t text_[capacity];
    uint16_t length_ = 0;
};

template <class Queries> BoundedString<PathLength> ExpandPath(TextView path, Queries& queries) {
    PathNormaliser out;
    uint8_t letter;
    uint16_t rest = 0;
    if (path.length >= 2 && path[1] == ':') {
        letter = path[0];
        rest = 2;
    } else {
        letter = static_cast<uint8_t>(msdos::LetterOfDrive(queries.CurrentDrive()));
    }
    if (letter >= 'a' && letter <= 'z')
        letter -= 'a' - 'A';
    out.Put(letter);
    out.Put(':');

    if (rest == path.length || path[rest] != '\\') {
        out.Put('\\');
        // Only a letter names a drive; anything else counts from the root, as a missing drive does.
        char directory[msdos::kCurrentDirectorySize];
        if (letter >= 'A' && letter <= 'Z' && queries.CurrentDirectory(msdos::NumberOfDrive(msdos::DriveOfLetter(letter)), directory).Ok() &&
            directory[0] != 0) {
            for (uint16_t i = 0; i < msdos::kCurrentDirectoryLength && directory[i] != 0; ++i)
                out.Put(static_cast<uint8_t>(directory[i]));
            out.Put('\\');
        }
    }

    uint16_t end = path.length - rest > 255 ? rest + 255 : path.length;
    for (uint16_t i = rest; i < end; ++i)
        out.Put(path[i]);
    return out.Finish();
}
