#include "dosdiensten/host/terminal/key_decoder.h"

#include "dosdiensten/codepage/cp437.h"

namespace host {

namespace {

using pc::kBackSpace;
using pc::kCarriageReturn;
using pc::kEscape;
constexpr uint8_t kTab = 0x09;

// Scan codes of the keys of those codes, and of the PC's extended keys.
constexpr uint8_t kBackSpaceScan = 0x0E, kEnterScan = 0x1C, kEscapeScan = 0x01, kSpaceScan = 0x39,
                  kCtrlAtScan = 0x03;
constexpr uint8_t kUp = 0x48, kDown = 0x50, kRight = 0x4D, kLeft = 0x4B, kHome = 0x47, kEnd = 0x4F,
                  kInsert = 0x52, kDelete = 0x53, kPageUp = 0x49, kPageDown = 0x51, kF1 = 0x3B, kF11 = 0x85,
                  kF12 = 0x86, kBackTab = 0x0F;

uint8_t FunctionKey(unsigned number) {
    if (number >= 1 && number <= 10)
        return static_cast<uint8_t>(kF1 + number - 1);
    return number == 11 ? kF11 : number == 12 ? kF12 : 0;
}

// The PC's scan code for a key of the same name, for the codes that have one.
uint8_t ScanOfCode(uint8_t code) {
    switch (code) {
    case 0x00:
        return kCtrlAtScan; // Ctrl-@ is an extended key on the PC; code 0 with scan 0 would be no key at all
    case kBackSpace:
        return kBackSpaceScan;
    case kTab:
        return kBackTab; // Tab and Shift-Tab share their key
    case kCarriageReturn:
        return kEnterScan;
    case kEscape:
        return kEscapeScan;
    case ' ':
        return kSpaceScan;
    default:
        return 0;
    }
}

// Final letters shared by control sequences and single shifts: arrows, Home, End and F1-F4.
uint8_t ScanOfFinal(uint8_t final) {
    switch (final) {
    case 'A':
        return kUp;
    case 'B':
        return kDown;
    case 'C':
        return kRight;
    case 'D':
        return kLeft;
    case 'H':
        return kHome;
    case 'F':
        return kEnd;
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
        return FunctionKey(final - 'P' + 1u);
    default:
        return 0;
    }
}

// The numbered keys of "ESC [ n ~".
uint8_t ScanOfTilde(unsigned number) {
    switch (number) {
    case 1:
    case 7:
        return kHome;
    case 2:
        return kInsert;
    case 3:
        return kDelete;
    case 4:
    case 8:
        return kEnd;
    case 5:
        return kPageUp;
    case 6:
        return kPageDown;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
        return FunctionKey(number - 10);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
        return FunctionKey(number - 11);
    case 23:
    case 24:
        return FunctionKey(number - 12);
    default:
        return 0;
    }
}

} // namespace

void KeyDecoder::Emit(pc::KeyStroke key) {
    if (queued_ == capacity)
        return;
    queue_[(first_ + queued_) % capacity] = key;
    ++queued_;
}

bool KeyDecoder::TakeKey(pc::KeyStroke& key) {
    if (queued_ == 0)
        return false;
    key = queue_[first_];
    first_ = (first_ + 1) % capacity;
    --queued_;
    return true;
}

void KeyDecoder::Ground(uint8_t byte) {
    if (byte == kEscape) {
        state_ = State::Escape;
    } else if (byte == pc::kDelete || byte == kBackSpace) {
        Emit({kBackSpace, kBackSpaceScan});
    } else if (byte < 0x80) {
        Emit({byte, ScanOfCode(byte)});
    } else if (eightBitCodes_ != nullptr) {
        if (const uint8_t code = eightBitCodes_[byte - 0x80])
            Emit({code, 0});
    } else if (byte >= 0xC2 && byte <= 0xF4) {
        state_ = State::Utf8;
        continuations_ = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : 1;
        codePoint_ = byte & (0x3F >> continuations_);
        minimum_ = continuations_ == 1 ? 0x80 : continuations_ == 2 ? 0x800 : 0x10000;
    }
    // Any other byte of 80h or above begins no UTF-8 character: dropped.
}

void KeyDecoder::FinishControlSequence(uint8_t final) {
    uint8_t scan = final == '~' ? ScanOfTilde(parameters_[0]) : final == 'Z' ? kBackTab : ScanOfFinal(final);
    // Sequences of keys the PC has no scan code for are dropped whole all the same.
    if (scan != 0)
        Emit({0, scan});
    state_ = State::Ground;
}

void KeyDecoder::Feed(uint8_t byte) {
    switch (state_) {
    case State::Ground:
        Ground(byte);
        return;
    case State::Escape:
        if (byte == '[') {
            state_ = State::ControlSequence;
            parameters_[0] = parameters_[1] = 0;
            parameterCount_ = 0;
        } else if (byte == 'O') {
            state_ = State::SingleShift;
        } else {
            // Esc and then a byte of no sequence: the Esc key, and the byte on its own.
            Emit({kEscape, ScanOfCode(kEscape)});
            state_ = State::Ground;
            Ground(byte);
        }
        return;
    case State::ControlSequence:
        if (byte == '[' && parameterCount_ == 0 && parameters_[0] == 0) {
            state_ = State::LinuxFunctionKey; // the Linux console's F1-F5: ESC [ [ A to E
        } else if (byte >= '0' && byte <= '9') {
            uint16_t& parameter = parameters_[parameterCount_ < 2 ? parameterCount_ : 1];
            if (parameter < 1000)
                parameter = static_cast<uint16_t>(parameter * 10 + (byte - '0'));
        } else if (byte == ';') {
            if (parameterCount_ < 2)
                ++parameterCount_;
        } else if (byte >= 0x20 && byte <= 0x3F) {
            // other parameter and intermediate bytes: part of the sequence
        } else if (byte >= 0x40 && byte <= 0x7E) {
            FinishControlSequence(byte);
        } else {
            state_ = State::Ground; // a broken sequence is dropped; the byte begins anew
            Ground(byte);
        }
        return;
    case State::LinuxFunctionKey:
        if (byte >= 'A' && byte <= 'E')
            Emit({0, FunctionKey(byte - 'A' + 1u)});
        state_ = State::Ground;
        return;
    case State::SingleShift:
        if ((byte >= '0' && byte <= '9') || byte == ';')
            return; // a modifier before the final letter ("ESC O 2 P")
        if (const uint8_t scan = ScanOfFinal(byte))
            Emit({0, scan});
        state_ = State::Ground;
        return;
    case State::Utf8:
        if ((byte & 0xC0) != 0x80) {
            state_ = State::Ground; // a cut character is dropped; the byte begins anew
            Ground(byte);
            return;
        }
        codePoint_ = codePoint_ << 6 | (byte & 0x3F);
        if (--continuations_ == 0) {
            state_ = State::Ground;
            const int code = codePoint_ >= minimum_ ? codepage::Cp437FromUnicode(codePoint_) : -1;
            if (code >= 0)
                Emit({static_cast<uint8_t>(code), 0});
        }
        return;
    }
}

void KeyDecoder::Pause() {
    if (state_ == State::Escape)
        Emit({kEscape, ScanOfCode(kEscape)});
    state_ = State::Ground;
}

} // namespace host
