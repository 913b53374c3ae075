#include "dosdiensten/path_expand.h"

namespace {

// The text as it is copied: drive and colon, "\", the current directory, the rest of the path.
// "." and ".." are resolved at each "\" and at the end, so the text never holds more than what it
// is given; a rest beyond 255 characters is not looked at.
class Normaliser {
  public:
    void Put(uint8_t character) {
        if (character == '\\') {
            ResolveLastComponent();
            Keep('\\');
        } else if (character >= 'a' && character <= 'z') {
            Keep(static_cast<uint8_t>(character - ('a' - 'A')));
        } else {
            Keep(character);
        }
    }

    BoundedString<79> Finish() {
        ResolveLastComponent();
        if (EndsWith(":"))
            Keep('\\');
        BoundedString<79> result{};
        result.Assign(TextView(text_, length_));
        return result;
    }

  private:
    static constexpr uint16_t capacity = 2 + 1 + 63 + 1 + 255;

    void Keep(uint8_t character) {
        if (length_ < capacity)
            text_[length_++] = character;
    }

    template <size_t N> bool EndsWith(const char (&tail)[N]) const {
        constexpr uint16_t count = N - 1;
        if (length_ < count)
            return false;
        for (uint16_t i = 0; i < count; ++i)
            if (text_[length_ - count + i] != static_cast<uint8_t>(tail[i]))
                return false;
        return true;
    }

    void ResolveLastComponent() {
        if (EndsWith("\\.")) {
            length_ -= 2;
        } else if (EndsWith("\\..")) {
            length_ -= 3;
            if (EndsWith(":"))
                return;
            while (length_ > 0 && text_[length_ - 1] != '\\')
                --length_;
            if (length_ > 0)
                --length_;
        }
    }

    uint8_t text_[capacity];
    uint16_t length_ = 0;
};

} // namespace

BoundedString<79> ExpandPath(TextView path, const PathQueries& queries) {
    Normaliser out;
    uint8_t letter;
    uint16_t rest = 0;
    if (path.length >= 2 && path[1] == ':') {
        letter = path[0];
        rest = 2;
    } else {
        letter = static_cast<uint8_t>('A' + queries.currentDrive());
    }
    if (letter >= 'a' && letter <= 'z')
        letter -= 'a' - 'A';
    out.Put(letter);
    out.Put(':');

    if (rest == path.length || path[rest] != '\\') {
        out.Put('\\');
        // Only a letter names a drive; anything else counts from the root, as a missing drive does.
        char directory[64];
        if (letter >= 'A' && letter <= 'Z' && queries.currentDirectory(letter - 64, directory).Ok() &&
            directory[0] != 0) {
            for (uint16_t i = 0; i < 63 && directory[i] != 0; ++i)
                out.Put(static_cast<uint8_t>(directory[i]));
            out.Put('\\');
        }
    }

    uint16_t end = path.length - rest > 255 ? rest + 255 : path.length;
    for (uint16_t i = rest; i < end; ++i)
        out.Put(path[i]);
    return out.Finish();
}
