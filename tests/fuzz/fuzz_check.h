#pragma once

// A property of the drivers: when it does not hold, the input is a finding. abort() makes libFuzzer
// keep the input as a crash and print its stack.

#include <stdio.h>
#include <stdlib.h>

#define FUZZ_CHECK(condition, ...)                                                                           \
    do {                                                                                                     \
        if (!(condition)) {                                                                                  \
            fprintf(stderr, "%s:%d: property failed: %s\n  ", __FILE__, __LINE__, #condition);               \
            fprintf(stderr, __VA_ARGS__);                                                                    \
            fputc('\n', stderr);                                                                             \
            abort();                                                                                         \
        }                                                                                                    \
    } while (0)
