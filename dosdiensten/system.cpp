/*
 * Answers what the program asks about the clock, the DOS version, its command line and its
 * environment, by calling the msdos layer and copying the answer into the caller's types. The
 * command tail is read anew for each question and nothing is kept between calls. Counting and
 * finding arguments work on the same raw tail, so their numbers agree.
 */
#include "dosdiensten/system.h"

#include "dosdiensten/command_tail.h"
#include "dosdiensten/msdos.h"

namespace {

// Only the first length characters count; the others are left unset.
struct Tail {
    uint8_t characters[126];
    uint8_t length;
};

Tail ReadTail() {
    Tail tail;
    tail.length = msdos::CommandTail(tail.characters);
    return tail;
}

void AssignZeroTerminated(const char* text, uint16_t length, BoundedStringRef into) {
    into.Assign(TextView(reinterpret_cast<const uint8_t*>(text), length));
}

} // namespace

void GetDate(CalendarDate& today) {
    const msdos::Date date = msdos::GetDate();
    today = {date.year, date.month, date.day, date.dayOfWeek};
}

void GetTime(ClockTime& now) {
    const msdos::Time time = msdos::GetTime();
    now = {time.hour, time.minute, time.second, time.hundredths};
}

void GetDosVersion(DosVersionNumber& version) {
    const msdos::Version got = msdos::GetVersion();
    version = {got.major, got.minor};
}

void GetCommandTail(BoundedStringRef tail) {
    const Tail kept = ReadTail();
    tail.Assign(TextView(kept.characters, kept.length));
}

uint16_t ArgumentCount() {
    const Tail kept = ReadTail();
    return CountArguments(kept.characters, kept.length);
}

void GetArgument(uint16_t number, BoundedStringRef argument) {
    // Emptied first, so that a number beyond the last argument leaves an empty string.
    argument.Clear();
    if (number == 0) {
        char path[256];
        const uint16_t length = msdos::ProgramPath(path, sizeof path - 1);
        // The length is held to the 255 characters the call was given room for: a reported 300 is
        // taken as 255, so nothing beyond the buffer is read.
        AssignZeroTerminated(path, length < sizeof path - 1 ? length : sizeof path - 1, argument);
        return;
    }
    const Tail kept = ReadTail();
    ArgumentPlace place;
    if (FindArgument(kept.characters, kept.length, number, place))
        argument.Assign(TextView(kept.characters + place.start, place.length));
}

bool GetEnvironment(TextView name, BoundedStringRef value) {
    value.Clear();
    char zeroTerminated[128];
    uint16_t length = 0;
    // Stops at a zero inside the name as well, since the platform would take the name to end
    // there; one place stays free for the final zero.
    while (length < name.length && length < sizeof zeroTerminated - 1 && name[length] != 0) {
        zeroTerminated[length] = static_cast<char>(name[length]);
        ++length;
    }
    zeroTerminated[length] = 0;
    // An empty name is answered here without asking the platform.
    if (length == 0)
        return false;
    char found[256];
    if (!msdos::EnvironmentValue(zeroTerminated, found, sizeof found - 1))
        return false;
    uint16_t foundLength = 0;
    // Relies on the call having ended the value with a zero inside the buffer.
    while (found[foundLength] != 0)
        ++foundLength;
    AssignZeroTerminated(found, foundLength, value);
    return true;
}
