#pragma once

// Texts: BoundedString<N>, a counted string of at most N 8-bit characters, which a program keeps its
// texts in, and TextView, the read-only view of characters that every service takes as a text.

#include <stddef.h>
#include <stdint.h>

// A read-only run of 8-bit characters; it does not own them. A string literal, a BoundedString and
// a BoundedStringRef's View() all pass as one.
struct TextView {
    const uint8_t* characters = nullptr;
    uint16_t length = 0;

    constexpr TextView() = default;
    constexpr TextView(const uint8_t* text, uint16_t count) : characters(text), length(count) {}
    template <size_t N>
    TextView(const char (&literal)[N])
        : characters(reinterpret_cast<const uint8_t*>(literal)), length(N - 1) {}

    uint8_t operator[](uint16_t index) const { return characters[index]; }
};

// Writable access to a BoundedString of any maximum: what the services take as a destination, such
// as FSplit's parts. A BoundedString passes as one.
class BoundedStringRef {
  public:
    constexpr BoundedStringRef(uint8_t* counted, uint8_t maximum) : counted_(counted), maximum_(maximum) {}

    uint8_t Length() const { return counted_[0]; }
    uint8_t Maximum() const { return maximum_; }
    uint8_t* Characters() const { return counted_ + 1; }
    TextView View() const { return TextView(counted_ + 1, counted_[0]); }

    void Clear() const { counted_[0] = 0; }
    // Keeps the first characters up to the maximum; nothing reports the cut.
    void Assign(TextView text) const {
        Clear();
        Append(text);
    }
    void Append(TextView text) const {
        for (uint16_t i = 0; i < text.length; ++i)
            Append(text[i]);
    }
    void Append(uint8_t character) const {
        if (counted_[0] < maximum_)
            counted_[1 + counted_[0]++] = character;
    }

  private:
    uint8_t* counted_;
    uint8_t maximum_;
};

// A length-counted string of at most Max 8-bit characters: the count byte length, then the
// characters. Assigning (Naam = "TEST.DAT";) or appending more than Max keeps the first Max
// characters; nothing reports the cut. An aggregate, so that a global one starts empty like every
// other global of a program.
template <uint8_t Max> struct BoundedString {
    static_assert(Max >= 1, "a BoundedString holds at least one character");

    uint8_t length;
    uint8_t characters[Max];

    static constexpr uint8_t maximum = Max;

    BoundedStringRef Ref() { return BoundedStringRef(reinterpret_cast<uint8_t*>(this), Max); }
    operator BoundedStringRef() { return Ref(); }
    TextView View() const { return TextView(characters, length); }
    operator TextView() const { return View(); }

    void Clear() { length = 0; }
    void Assign(TextView text) { Ref().Assign(text); }
    void Append(TextView text) { Ref().Append(text); }
    void Append(uint8_t character) { Ref().Append(character); }
    BoundedString& operator=(TextView text) {
        Assign(text);
        return *this;
    }
};

static_assert(sizeof(BoundedString<12>) == 13, "count byte and characters, no padding");
static_assert(offsetof(BoundedString<12>, characters) == 1);
