// A run that ends in a fault stop, for the test that the stop takes no memory. FAULT names the fault
// (divide or stack), FAULT_RECORD a file of one AllocationRecord: it is mapped shared, and every
// allocation call of the process is counted in it up to the process's end.
//
// Before the fault the run leaves the stop work to do: output in the channel whose passing-on
// scrolls the screen, and a redraw of the whole screen (SIGCONT), larger than the renderer's buffer.

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stddef.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include "dosdiensten/console.h"
#include "dosdiensten/program.h"
#include "fault_program/allocation_record.h"

namespace {

AllocationRecord unmapped; // counts until the file is mapped
volatile AllocationRecord* record = &unmapped;

// Not called under AddressSanitizer, which brings its own allocator that nothing here counts.
[[maybe_unused]] void Count() {
    record->calls = record->calls + 1;
}

[[gnu::constructor]] void MapRecordAndLimitStack() {
    // A stack limit the recursion meets soon, also where the shell sets none.
    struct rlimit stack {};
    if (getrlimit(RLIMIT_STACK, &stack) == 0 &&
        (stack.rlim_cur == RLIM_INFINITY || stack.rlim_cur > (64u << 20))) {
        stack.rlim_cur = 8u << 20;
        setrlimit(RLIMIT_STACK, &stack);
    }
    const char* path = getenv("FAULT_RECORD");
    const int fd = path != nullptr ? open(path, O_RDWR | O_CLOEXEC) : -1;
    if (fd < 0)
        return;
    void* mapped = mmap(nullptr, sizeof(AllocationRecord), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
    if (mapped == MAP_FAILED)
        return;
    auto* shared = static_cast<AllocationRecord*>(mapped);
    shared->calls = unmapped.calls;
    record = shared;
}

volatile bool deeper = true;

[[gnu::noinline]] int Recurse(int depth) {
    volatile char frame[256];
    frame[0] = static_cast<char>(depth);
    return deeper ? Recurse(depth + 1) + frame[0] : 0;
}

} // namespace

#if !FAULT_PROGRAM_UNDER_ASAN
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void __libc_free(void* block);
void* __libc_memalign(size_t alignment, size_t size);

void* malloc(size_t size) noexcept {
    Count();
    return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) noexcept {
    Count();
    return __libc_calloc(count, size);
}
void* realloc(void* block, size_t size) noexcept {
    Count();
    return __libc_realloc(block, size);
}
void free(void* block) noexcept {
    Count();
    __libc_free(block);
}
void* memalign(size_t alignment, size_t size) noexcept {
    Count();
    return __libc_memalign(alignment, size);
}
void* aligned_alloc(size_t alignment, size_t size) noexcept {
    Count();
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** block, size_t alignment, size_t size) noexcept {
    Count();
    void* made = __libc_memalign(alignment, size);
    if (made == nullptr)
        return ENOMEM;
    *block = made;
    return 0;
}
}
#endif

void ProgramMain() {
    ClearScreen();
    for (int line = 1; line <= kLinesBeforeTheWait; ++line) {
        WriteText("regel ");
        WriteNumber(line);
        EndLine();
        CheckIo();
    }
    WaitForEnter();
    CheckIo();

    raise(SIGCONT);
    WriteText("niet afgesloten\r\n"); // stays in the channel: the stop passes it on

    record->beforeProbe = record->calls;
    void* volatile block = malloc(16);
    free(block);
    int* volatile number = new int(1);
    delete number;
    record->afterProbe = record->calls;

    const char* fault = getenv("FAULT");
    record->atFault = record->calls;
    record->faultReached = 1;
    if (fault != nullptr && strcmp(fault, "stack") == 0) {
        Recurse(0);
    } else {
        volatile int zero = 0;
        volatile int quotient = 100 / zero; // (1 / x is compiled without a division)
        (void)quotient;
    }
    EndProgram(1);
}
