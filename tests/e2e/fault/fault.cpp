// A test-only program for the harness's self-test: it commits the fault that its argument names, one
// that the sanitizer build reports and ends the program on; "none" commits none.

#include <limits.h>
#include <stdlib.h>
#include <string.h>

int main(int argc, char** argv) {
    const char* fault = argc > 1 ? argv[1] : "none";
    if (strcmp(fault, "heap-overflow") == 0) {
        // A size the compiler cannot see, so that ASan finds the overflow, not UBSan's object size.
        volatile size_t size = 16;
        volatile char* block = static_cast<volatile char*>(malloc(size));
        block[size] = 1;
        free(const_cast<char*>(block));
    } else if (strcmp(fault, "signed-overflow") == 0) {
        volatile int largest = INT_MAX;
        volatile int sum = largest + argc;
        (void)sum;
    }
    return 0;
}
