#pragma once

// What the fault program and its test share: the record of allocation calls that the program keeps
// in a file mapped shared, so that it outlives the process's abrupt end.

#include <stdint.h>

#if defined(__SANITIZE_ADDRESS__)
#define FAULT_PROGRAM_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FAULT_PROGRAM_UNDER_ASAN 1
#endif
#endif
#ifndef FAULT_PROGRAM_UNDER_ASAN
#define FAULT_PROGRAM_UNDER_ASAN 0
#endif

struct AllocationRecord {
    uint64_t calls;        // malloc, calloc, realloc, free and the aligned forms, to the process's end
    uint64_t beforeProbe;  // just before the program's own malloc, free, new and delete
    uint64_t afterProbe;   // just after them
    uint64_t atFault;      // just before the fault
    uint64_t faultReached; // 1 when the fault came next
};

// The lines the program writes before it waits for Enter; its screen has two rows more.
constexpr int kLinesBeforeTheWait = 58;
