#pragma once

// The mark at each MS-DOS call (call_watch.h) on a platform that carries the calls out itself (the
// Linux host, the page): the platform's function of each call runs as Watched<function>(body, its
// arguments): with no watcher, the body alone after one test; with one, its start told first (before
// anything is done) with the registers DOS would be given, then its end with the registers DOS would
// give back. A start that fails the call (CallAnswer) stands in for the body: the platform's function
// is not run.

#include <stdint.h>

#include <type_traits>

#include "dosdiensten/msdos.h"
#include "dosdiensten/trace/call_watch.h"

namespace msdos {

namespace watched {

template <uint16_t function> void Give(msdos::CallRegisters& out, const msdos::Status& status) {
    out.carry = !status.Ok();
    if (!status.Ok())
        out.ax = status.Error();
}
template <uint16_t function, class T> void Give(msdos::CallRegisters& out, const msdos::Result<T>& result) {
    out.carry = !result.Ok();
    if (result.Ok())
        msdos::StoreResult<function>(out, result.Value());
    else
        out.ax = result.Error();
}
template <uint16_t function> void Give(msdos::CallRegisters& out, uint8_t value) {
    msdos::StoreResult<function>(out, value);
}
template <uint16_t function> void Give(msdos::CallRegisters& out, const msdos::DriveFigures& figures) {
    msdos::StoreResult<function, 0>(out, figures.sectorsPerCluster);
    msdos::StoreResult<function, 1>(out, figures.freeClusters);
    msdos::StoreResult<function, 2>(out, figures.bytesPerSector);
    msdos::StoreResult<function, 3>(out, figures.totalClusters);
}
template <uint16_t function> void Give(msdos::CallRegisters& out, const msdos::Date& date) {
    msdos::StoreResult<function, 0>(out, date.year);
    msdos::StoreResult<function, 1>(out, date.month);
    msdos::StoreResult<function, 2>(out, date.day);
    msdos::StoreResult<function, 3>(out, date.dayOfWeek);
}
template <uint16_t function> void Give(msdos::CallRegisters& out, const msdos::Time& time) {
    msdos::StoreResult<function, 0>(out, time.hour);
    msdos::StoreResult<function, 1>(out, time.minute);
    msdos::StoreResult<function, 2>(out, time.second);
    msdos::StoreResult<function, 3>(out, time.hundredths);
}
template <uint16_t function> void Give(msdos::CallRegisters& out, const msdos::Version& version) {
    msdos::StoreResult<function, 0>(out, version.major);
    msdos::StoreResult<function, 1>(out, version.minor);
}

// What a call that its watcher fails at its start gives back; false where it cannot fail.
template <class R> inline constexpr bool CanFail = false;
template <> inline constexpr bool CanFail<msdos::Status> = true;
template <class T> inline constexpr bool CanFail<msdos::Result<T>> = true;
template <> inline constexpr bool CanFail<msdos::DriveFigures> = true;
template <class R> R Failed(uint16_t error) {
    if constexpr (std::is_same_v<R, msdos::DriveFigures>)
        return {msdos::kInvalidDriveSectors, 0, 0, 0};
    else if constexpr (std::is_same_v<R, msdos::Status>)
        return msdos::Status{error};
    else if constexpr (CanFail<R>)
        return msdos::Failure{error};
    else
        return R{};
}

} // namespace watched

template <uint16_t function, class Body, class... A> decltype(auto) Watched(Body body, A... arguments) {
    using R = decltype(body());
    msdos::CallWatcher* watcher = msdos::callWatcher;
    if (watcher == nullptr) [[likely]]
        return body();
    msdos::CallRegisters in;
    msdos::LoadCall<function>(in, arguments...);
    const uint16_t refused = watcher->Starting(function, in).error;
    msdos::CallRegisters out = in;
    if constexpr (std::is_void_v<R>) {
        body();
        watcher->Ended(function, in, out);
    } else {
        R result = refused != msdos::kNoError && watched::CanFail<R> ? watched::Failed<R>(refused) : body();
        watched::Give<function>(out, result);
        watcher->Ended(function, in, out);
        return result;
    }
}

// A read or a write (3Fh, 40h) the same way, whose watcher may also let fewer bytes move: the body
// is given the count to move, and for a start that lets none move it is not run at all.
template <uint16_t function, class Body, class Data>
msdos::Result<uint16_t> WatchedTransfer(Body body, uint16_t number, Data data, uint16_t count) {
    static_assert(function == msdos::kReadHandle || function == msdos::kWriteHandle);
    msdos::CallWatcher* watcher = msdos::callWatcher;
    if (watcher == nullptr) [[likely]]
        return body(count);
    msdos::CallRegisters in;
    msdos::LoadCall<function>(in, number, data, count);
    const msdos::CallAnswer answer = watcher->Starting(function, in);
    msdos::Result<uint16_t> result = msdos::Failure{answer.error};
    if (answer.error == msdos::kNoError) {
        if (answer.shortCount == 0)
            result = uint16_t{0};
        else if (answer.shortCount > 0 && answer.shortCount < count)
            result = body(static_cast<uint16_t>(answer.shortCount));
        else
            result = body(count);
    }
    msdos::CallRegisters out = in;
    watched::Give<function>(out, result);
    watcher->Ended(function, in, out);
    return result;
}

} // namespace msdos
