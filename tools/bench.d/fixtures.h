// The directories the benchmark lists, on the disk given.
#ifndef BENCH_FIXTURES_H
#define BENCH_FIXTURES_H

// A directory of `files` empty files, every other one with a long name that needs an alias; one made
// before is used again. 0 when it is there, else -1 with the reason on standard error.
int MakeListing(const char* path, int files);

// An empty directory: made, or emptied of the files it holds.
int MakeEmpty(const char* path);

// A FAT32 disk image whose root directory holds `files` empty files of 8.3 names (made by mkfs.fat
// and mcopy of mtools), made once and kept. 0 when it is there, else -1.
int MakeFatImage(const char* image, int files);

#endif
