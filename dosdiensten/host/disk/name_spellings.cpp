// The spellings of a DOS name among host names, in byte order.
#include "dosdiensten/host/disk/name_spellings.h"

#include "dosdiensten/codepage/cp437.h"

namespace host {

namespace {

uint16_t CodePointOf(uint8_t code) {
    return code < 0x80 ? code : static_cast<uint16_t>(codepage::Cp437Glyph(code));
}

} // namespace

NameSpellings::NameSpellings(const msdos::DosName& name) {
    // The field's characters up to its padding; false when a character follows the padding, which
    // no host name's DOS name has.
    auto length = [&](size_t from, size_t width, size_t& count) {
        count = 0;
        while (count < width && name.fields[from + count] != ' ')
            ++count;
        for (size_t i = count; i < width; ++i)
            if (name.fields[from + i] != ' ')
                return false;
        return true;
    };
    size_t baseLength, extensionLength;
    if (!length(0, 8, baseLength) || !length(8, 3, extensionLength) || baseLength == 0)
        return;
    count_ = 1;
    for (size_t i = 0; i < 11; ++i) {
        if (i == 8 && extensionLength > 0) {
            Place& dot = places_[placeCount_++];
            dot = Place{};
            dot.choices[dot.choiceCount++] = '.';
        }
        if ((i < 8 && i >= baseLength) || (i >= 8 && i - 8 >= extensionLength))
            continue;
        Place& place = places_[placeCount_++];
        place = Place{};
        // Every code whose capital this is, in the order of its code point: UTF-8 keeps that order,
        // so the odometer in Next runs through the names in byte order.
        for (int code = 0; code < 256 && place.choiceCount < kMostChoices; ++code) {
            uint8_t c = static_cast<uint8_t>(code);
            if (!msdos::IsDosNameCharacter(c) || msdos::DosCapital(c) != name.fields[i])
                continue;
            uint16_t codePoint = CodePointOf(c);
            uint8_t at = place.choiceCount++;
            while (at > 0 && place.choices[at - 1] > codePoint) {
                place.choices[at] = place.choices[at - 1];
                --at;
            }
            place.choices[at] = codePoint;
        }
        count_ *= place.choiceCount;
    }
}

bool NameSpellings::Next(char (&hostName)[kLongest]) {
    if (count_ == 0)
        return false;
    if (started_) {
        size_t i = placeCount_;
        for (;;) {
            if (i == 0)
                return false;
            Place& place = places_[--i];
            if (++place.chosen < place.choiceCount)
                break;
            place.chosen = 0;
        }
    }
    started_ = true;
    size_t length = 0;
    for (size_t i = 0; i < placeCount_; ++i) {
        char bytes[4];
        size_t n = codepage::EncodeUtf8(places_[i].choices[places_[i].chosen], bytes);
        for (size_t k = 0; k < n; ++k)
            hostName[length++] = bytes[k];
    }
    hostName[length] = 0;
    return true;
}

} // namespace host
