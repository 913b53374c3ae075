// 2Ah, 2Ch, 30h from the host's clock in local time and a fixed version; the command tail, the
// program's path and the environment from argv and environ, in code page 437 as names are.
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <new>
#include <string>

#include "dosdiensten/host/codepage/cp437_text.h"
#include "dosdiensten/host/process/arguments.h"
#include "dosdiensten/msdos.h"
#include "dosdiensten/trace/watched_call.h"

namespace {

int argumentCount;
char** argumentList;

// The version the layer answers 30h with: MS-DOS 5.0, whose functions it keeps.
constexpr msdos::Version kLayerVersion = {5, 0};

struct tm LocalNow(long& nanoseconds) {
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    struct tm local = {};
    localtime_r(&now.tv_sec, &local);
    nanoseconds = now.tv_nsec;
    return local;
}

// Code page 437 bytes of host text, cut to room, and a zero; the length kept.
uint16_t CopyAsCp437(const char* text, char* into, uint16_t room) {
    std::string cp437;
    (void)host::HostNameToCp437(text, cp437); // "_" where a character has no code
    const size_t length = cp437.size() < room ? cp437.size() : room;
    memcpy(into, cp437.data(), length);
    into[length] = 0;
    return static_cast<uint16_t>(length);
}

} // namespace

namespace host {

void KeepArguments(int count, char** arguments) {
    argumentCount = count;
    argumentList = arguments;
}

} // namespace host

namespace msdos {
namespace {


Date GetDateOnHost() {
    long nanoseconds;
    const struct tm local = LocalNow(nanoseconds);
    return {static_cast<uint16_t>(local.tm_year + 1900), static_cast<uint8_t>(local.tm_mon + 1),
            static_cast<uint8_t>(local.tm_mday), static_cast<uint8_t>(local.tm_wday)};
}

Time GetTimeOnHost() {
    long nanoseconds;
    const struct tm local = LocalNow(nanoseconds);
    const int second = local.tm_sec > 59 ? 59 : local.tm_sec; // a leap second
    return {static_cast<uint8_t>(local.tm_hour), static_cast<uint8_t>(local.tm_min), static_cast<uint8_t>(second),
            static_cast<uint8_t>(nanoseconds / 10000000)};
}

Version GetVersionOnHost() {
    return kLayerVersion;
}

} // namespace

Date GetDate() {
    return msdos::Watched<kGetDate>([&] { return GetDateOnHost(); });
}

Time GetTime() {
    return msdos::Watched<kGetTime>([&] { return GetTimeOnHost(); });
}

Version GetVersion() {
    return msdos::Watched<kGetVersion>([&] { return GetVersionOnHost(); });
}

} // namespace msdos

namespace msdos {

// The arguments joined with single blanks after a blank, as COMMAND.COM leaves the tail, cut to 126.
uint8_t CommandTail(uint8_t (&tail)[126]) try {
    std::string joined;
    for (int i = 1; i < argumentCount; ++i)
        joined.append(" ").append(argumentList[i]);
    std::string cp437;
    (void)host::HostNameToCp437(joined, cp437);
    const size_t length = cp437.size() < sizeof tail ? cp437.size() : sizeof tail;
    memcpy(tail, cp437.data(), length);
    return static_cast<uint8_t>(length);
} catch (const std::bad_alloc&) {
    return 0; // no memory for the conversion: no tail
}

uint16_t ProgramPath(char* path, uint16_t room) try {
    return CopyAsCp437(argumentCount > 0 ? argumentList[0] : "", path, room);
} catch (const std::bad_alloc&) {
    path[0] = 0; // no memory for the conversion: no path
    return 0;
}

bool EnvironmentValue(const char* name, char* value, uint16_t room) try {
    const std::string hostName =
        host::Cp437ToHostName(reinterpret_cast<const uint8_t*>(name), strlen(name));
    const char* found = getenv(hostName.c_str());
    value[0] = 0;
    if (found == nullptr || hostName.find('=') != std::string::npos)
        return false;
    CopyAsCp437(found, value, room);
    return true;
} catch (const std::bad_alloc&) {
    value[0] = 0; // no memory for the conversion: as not there
    return false;
}

} // namespace msdos
