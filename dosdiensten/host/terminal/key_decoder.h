#pragma once

// The bytes a terminal sends for keys, turned into the PC's keystrokes: code page 437 codes for text
// (typed in UTF-8, or in an 8-bit codeset through its table), the control codes as they come, back space for
// both Backspace codes, and the escape sequences of arrows and function keys as extended keys (code 0, the
// PC's scan code). An Esc is told from the start of a sequence by a pause, which the caller reports.

#include <stdint.h>

#include "dosdiensten/pc.h"

namespace host {

class KeyDecoder {
  public:
    // Text typed in an 8-bit codeset: codes[b - 80h] is the code typed as byte b from 80h up, 0 for
    // none (the table outlives the decoder). Without one, text is UTF-8.
    void UseEightBitCodes(const uint8_t* codes) { eightBitCodes_ = codes; }
    void Feed(uint8_t byte);
    // No byte came for a while (about 50 ms): a lone Esc is the Esc key, a cut sequence is dropped.
    void Pause();
    // A byte sequence has begun and waits for more, or for the pause.
    bool InSequence() const { return state_ != State::Ground; }

    bool HasKey() const { return queued_ > 0; }
    bool TakeKey(pc::KeyStroke& key);
    // How many bytes can be fed with no key lost: a byte yields two keys at most.
    uint16_t Room() const { return (capacity - queued_) / 2; }

  private:
    enum class State : uint8_t { Ground, Escape, ControlSequence, LinuxFunctionKey, SingleShift, Utf8 };

    void Emit(pc::KeyStroke key);
    void FinishControlSequence(uint8_t final);
    void Ground(uint8_t byte);

    const uint8_t* eightBitCodes_ = nullptr;
    State state_ = State::Ground;
    // Control sequence: its first two numeric parameters.
    uint16_t parameters_[2] = {};
    uint8_t parameterCount_ = 0;
    // UTF-8: the code point so far and the continuation bytes still to come.
    uint32_t codePoint_ = 0;
    uint8_t continuations_ = 0;
    uint32_t minimum_ = 0;

    static constexpr uint16_t capacity = 256;
    pc::KeyStroke queue_[capacity] = {};
    uint16_t first_ = 0;
    uint16_t queued_ = 0;
};

} // namespace host
