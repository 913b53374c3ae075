#pragma once

// The pending IoError (console.h) from the result of an MS-DOS call: the one step by which every
// file and directory operation reports a failure. Internal to the services.

#include "dosdiensten/console.h"
#include "dosdiensten/msdos.h"

// The MS-DOS error of a failed call becomes the pending IoError, which a success leaves as it is;
// true when the call failed.
inline bool KeepIoError(msdos::Status outcome) {
    if (outcome.Ok())
        return false;
    IoError = outcome.Error();
    return true;
}
template <class T> bool KeepIoError(const msdos::Result<T>& outcome) {
    return KeepIoError(msdos::Status{outcome.Error()});
}
