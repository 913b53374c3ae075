#include "dosdiensten/host/process/stack_guard.h"

#include <pthread.h>
#include <signal.h>
#include <stdint.h>

namespace host {

namespace {

// The kernel grows the stack down to its size limit, or with no limit to a gap (1 MiB by default)
// above the mapping below it; the fault of an overflow lies within this distance of that address.
constexpr uintptr_t kGuardBand = 1 << 20;

uintptr_t guardLow, guardHigh;
alignas(16) char signalStack[64 * 1024];
stack_t savedSignalStack;
bool signalStackInstalled;

} // namespace

void PrepareForStackOverflow() {
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
        void* lowest = nullptr;
        size_t size = 0;
        if (pthread_attr_getstack(&attributes, &lowest, &size) == 0) {
            const uintptr_t low = reinterpret_cast<uintptr_t>(lowest);
            guardLow = low > kGuardBand ? low - kGuardBand : 0;
            guardHigh = low + kGuardBand;
        }
        pthread_attr_destroy(&attributes);
    }
    if (signalStackInstalled)
        return;
    stack_t own{};
    own.ss_sp = signalStack;
    own.ss_size = sizeof signalStack;
    signalStackInstalled = sigaltstack(&own, &savedSignalStack) == 0;
}

void PutBackSignalStack() {
    if (signalStackInstalled && sigaltstack(&savedSignalStack, nullptr) == 0)
        signalStackInstalled = false;
}

bool InStackGuard(const void* address) {
    const uintptr_t at = reinterpret_cast<uintptr_t>(address);
    return at >= guardLow && at < guardHigh;
}

} // namespace host
