#include "dosdiensten/host/system/descriptors.h"
#include "dosdiensten/host/terminal/recording.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include "dosdiensten/codepage/cp437.h"
#include "dosdiensten/decimal_text.h"
#include "dosdiensten/dos_numbers.h"
#include "dosdiensten/host/terminal/kept_file.h"
#include "dosdiensten/host/terminal/terminal_codeset.h"
#include "dosdiensten/host/terminal/terminal_output.h"

namespace host {

bool recording;

namespace recorder {

namespace {

int recordFd = -1;
struct timespec start;
bool utf8 = true;
// For an 8-bit codeset: the code point of each byte from 80h up.
char16_t eightBit[128];
// The start of a UTF-8 sequence that the last output ended in.
char held[4];
size_t heldCount;

// One event: the time, the kind, the text as a JSON string (up to six characters a byte).
char event[64 + 6 * (TerminalOutput::kCapacity + sizeof held)];
size_t used;

void WriteAll(const char* bytes, size_t count) {
    (void)host::WriteAll(recordFd, bytes, count);
}

void Put(char c) {
    event[used++] = c;
}
void Put(const char* text) {
    while (*text != 0)
        Put(*text++);
}
void PutDecimal(uint32_t value, int width) {
    const DecimalText digits = UnsignedDecimalTextOf(value);
    for (int pad = digits.length; pad < width; ++pad)
        Put('0');
    for (uint8_t i = 0; i < digits.length; ++i)
        Put(static_cast<char>(digits.characters[i]));
}

// "[seconds, "kind", "" with the seconds since the start to the microsecond.
void Begin(const char* kind) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    long long nanoseconds = (now.tv_sec - start.tv_sec) * 1000000000LL + (now.tv_nsec - start.tv_nsec);
    if (nanoseconds < 0)
        nanoseconds = 0;
    const long long microseconds = nanoseconds / 1000;
    used = 0;
    Put('[');
    PutDecimal(static_cast<uint32_t>(microseconds / 1000000), 1);
    Put('.');
    PutDecimal(static_cast<uint32_t>(microseconds % 1000000), 6);
    Put(", \"");
    Put(kind);
    Put("\", \"");
}

void End() {
    Put("\"]\n");
    WriteAll(event, used);
}

// A byte of text in a JSON string: controls, the quote and the backslash escaped.
void PutEscaped(uint8_t byte) {
    if (byte == '"' || byte == '\\') {
        Put('\\');
        Put(static_cast<char>(byte));
    } else if (byte < pc::kFirstPrintable || byte == pc::kDelete) {
        Put("\\u00");
        Put("0123456789abcdef"[byte >> 4]);
        Put("0123456789abcdef"[byte & 0xF]);
    } else {
        Put(static_cast<char>(byte));
    }
}

void PutCodePoint(uint32_t codePoint) {
    char bytes[4];
    const size_t length = codepage::EncodeUtf8(codePoint, bytes);
    for (size_t i = 0; i < length; ++i)
        Put(bytes[i]);
}

// The length of the UTF-8 sequence a byte begins; 0 for a byte that begins none.
size_t SequenceLength(uint8_t byte) {
    if (byte < 0x80)
        return 1;
    if (byte >= 0xC2 && byte <= 0xDF)
        return 2;
    if (byte >= 0xE0 && byte <= 0xEF)
        return 3;
    if (byte >= 0xF0 && byte <= 0xF4)
        return 4;
    return 0;
}

// UTF-8 text into the event: whole sequences as they are, a stray byte as U+FFFD; a sequence that the
// text ends in is kept for the next output.
void PutUtf8(const uint8_t* bytes, size_t count) {
    size_t i = 0;
    while (i < count) {
        const size_t length = SequenceLength(bytes[i]);
        if (length == 1) {
            PutEscaped(bytes[i++]);
            continue;
        }
        size_t whole = length == 0 ? 0 : 1;
        while (whole > 0 && whole < length && i + whole < count && (bytes[i + whole] & 0xC0) == 0x80)
            ++whole;
        if (whole > 0 && whole < length && i + whole == count) {
            heldCount = whole;
            memcpy(held, bytes + i, whole);
            return;
        }
        if (whole == length) {
            for (size_t k = 0; k < length; ++k)
                Put(static_cast<char>(bytes[i + k]));
            i += length;
        } else {
            PutCodePoint(0xFFFD);
            i += whole > 0 ? whole : 1;
        }
    }
}

} // namespace

void OpenFromEnvironment(pc::ScreenShape shape, const TerminalCodeset& codeset) {
    recordFd = OpenFileNamedBy("DOSDIENSTEN_RECORD");
    if (recordFd < 0)
        return;
    clock_gettime(CLOCK_MONOTONIC, &start);
    utf8 = codeset.Utf8();
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
        const uint8_t code = codeset.TypedCode(static_cast<uint8_t>(byte));
        eightBit[byte - 0x80] = code != 0 ? codepage::Cp437Glyph(code) : u'\uFFFD';
    }
    used = 0;
    Put("{\"version\": 2, \"width\": ");
    PutDecimal(shape.columns, 1);
    Put(", \"height\": ");
    PutDecimal(shape.rows, 1);
    Put(", \"timestamp\": ");
    PutDecimal(static_cast<uint32_t>(time(nullptr)), 1);
    if (const char* term = getenv("TERM"); term != nullptr && term[0] != 0) {
        Put(", \"env\": {\"TERM\": \"");
        for (size_t i = 0; term[i] != 0 && i < 64; ++i)
            PutEscaped(static_cast<uint8_t>(term[i]));
        Put("\"}");
    }
    Put("}\n");
    WriteAll(event, used);
    recording = true;
}

void OutputSlow(const char* bytes, size_t count) {
    if (recordFd < 0 || count == 0)
        return;
    Begin("o");
    const uint8_t* text = reinterpret_cast<const uint8_t*>(bytes);
    if (utf8) {
        // The held start of a sequence goes first, with what completes it.
        uint8_t joined[sizeof held + 4];
        size_t taken = 0;
        if (heldCount > 0) {
            size_t joinedCount = heldCount;
            memcpy(joined, held, heldCount);
            const size_t length = SequenceLength(joined[0]);
            while (joinedCount < length && taken < count && (text[taken] & 0xC0) == 0x80)
                joined[joinedCount++] = text[taken++];
            heldCount = 0;
            PutUtf8(joined, joinedCount);
        }
        PutUtf8(text + taken, count - taken);
    } else {
        for (size_t i = 0; i < count; ++i) {
            if (text[i] < 0x80)
                PutEscaped(text[i]);
            else
                PutCodePoint(eightBit[text[i] - 0x80]);
        }
    }
    End();
}

void MarkSlow(uint16_t function) {
    if (recordFd < 0)
        return;
    Begin("m");
    const int digits = function > 0xFF ? 4 : 2;
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
        Put("0123456789ABCDEF"[(function >> shift) & 0xF]);
    Put('h');
    if (const char* name = msdos::FunctionName(function)) {
        Put(' ');
        Put(name);
    }
    End();
}

} // namespace recorder
} // namespace host
