#pragma once

// The host names that stand for one DOS name: every UTF-8 spelling that, read in code page 437 and
// put in capitals, is that 8.3 name exactly (TEST.DAT, Test.dat, test.dat, ...). Their number is
// small and known, so a lookup can try each one instead of reading the directory. Pure.

#include <stddef.h>
#include <stdint.h>

#include "dosdiensten/disk_rules/dos_names.h"

namespace host {

class NameSpellings {
  public:
    // The longest spelling: 12 characters of at most 3 bytes each, and the zero.
    static constexpr size_t kLongest = 12 * 3 + 1;

    explicit NameSpellings(const msdos::DosName& name);

    // How many there are: 0 when no host name stands for this name ("." or "..", a wildcard, a small
    // letter that the capitals never hold); at most 2 to the 11th.
    uint32_t Count() const { return count_; }
    // The spellings one by one in the byte order of host names (the name in capitals first); false
    // after the last.
    bool Next(char (&hostName)[kLongest]);

  private:
    static constexpr size_t kMostChoices = 4; // code page 437 has two at most: a capital and its small

    struct Place {
        uint16_t choices[kMostChoices]; // code points, ascending
        uint8_t choiceCount;
        uint8_t chosen;
    };

    Place places_[12];
    uint8_t placeCount_ = 0;
    uint32_t count_ = 0;
    bool started_ = false;
};

} // namespace host
