// The directories the benchmark lists, on the disk given.
#ifndef BENCH_FIXTURES_H
#define BENCH_FIXTURES_H

// A directory of `files` empty files, every other one with a long name that needs an alias; one made
// before is used again. 0 when it is there, else -1 with the reason on standard error.
int MakeListing(const char* path, int files);

// An empty directory: made, or emptied of the files it holds.
int MakeEmpty(const char* path);

#endif
