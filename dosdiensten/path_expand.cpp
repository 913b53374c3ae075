/*
 * Builds a path one character at a time, in capitals. Put settles the component that a backslash
 * ends, and Finish the last one, so "." and ".." never stay behind in the middle of the text.
 */
#include "dosdiensten/path_expand.h"

void PathNormaliser::Put(uint8_t character) {
    if (character == '\\') {
        ResolveLastComponent();
        Keep('\\');
    } else if (character >= 'a' && character <= 'z') {
        Keep(static_cast<uint8_t>(character - ('a' - 'A')));
    } else {
        Keep(character);
    }
}

BoundedString<PathLength> PathNormaliser::Finish() {
    ResolveLastComponent();
    // "C:\TEST\.." has shrunk to "C:" by now and needs its root backslash back.
    if (EndsWith(":"))
        Keep('\\');
    BoundedString<PathLength> result{};
    result.Assign(TextView(text_, length_));
    return result;
}

void PathNormaliser::Keep(uint8_t character) {
    // Characters beyond the capacity are dropped silently.
    if (length_ < capacity)
        text_[length_++] = character;
}

template <size_t N> bool PathNormaliser::EndsWith(const char (&tail)[N]) const {
    // The literal's closing zero is not compared.
    constexpr uint16_t count = N - 1;
    if (length_ < count)
        return false;
    for (uint16_t i = 0; i < count; ++i)
        if (text_[length_ - count + i] != static_cast<uint8_t>(tail[i]))
            return false;
    return true;
}

void PathNormaliser::ResolveLastComponent() {
    if (EndsWith("\\.")) {
        length_ -= 2;
    } else if (EndsWith("\\..")) {
        length_ -= 3;
        // "C:\.." is already at the root: "C:" stays, and the drive is not eaten.
        if (EndsWith(":"))
            return;
        while (length_ > 0 && text_[length_ - 1] != '\\')
            --length_;
        if (length_ > 0)
            --length_;
    }
}
