// Memory the host cannot give: the new-handler of the process, the set-up's end, the reserve.
#include "dosdiensten/host/process/memory_shortage.h"

#include <errno.h>
#include <stdlib.h>

#include <new>

#include "dosdiensten/host/system/setup_failure.h"

namespace host {

namespace {

// Enough for the exception's own block (its header and a std::bad_alloc) several times over.
constexpr size_t kReserveBytes = 16 * 1024;

void* reserve = nullptr;
bool settingUp = true;

void KeepReserve() {
    if (reserve == nullptr)
        reserve = malloc(kReserveBytes);
}

// What operator new calls when malloc gives nothing. Throwing from here is what the handler may
// do; the exception's block then comes from the reserve just given back.
void OnShortage() {
    if (settingUp)
        EndOnSetUpFailure("not enough memory to start", ENOMEM);
    free(reserve);
    reserve = nullptr;
    throw std::bad_alloc();
}

} // namespace

void BeginSetUp() {
    settingUp = true;
    std::set_new_handler(OnShortage);
    KeepReserve();
    if (reserve == nullptr)
        EndOnSetUpFailure("not enough memory to start", ENOMEM);
}

void EndSetUp() {
    settingUp = false;
}

msdos::Failure NotEnoughMemory() {
    KeepReserve();
    return {msdos::kNotEnoughMemory};
}

} // namespace host
