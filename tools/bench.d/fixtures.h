// The directories the benchmark lists, on the disk given.
#ifndef BENCH_FIXTURES_H
#define BENCH_FIXTURES_H

// A directory of `files` empty files, every other one with a long name that needs an alias; one made
// before is used again. 0 when it is there, else -1 with the reason on standard error.
int MakeListing(const char* path, int files);

// An empty directory: made, or emptied of the files it holds.
int MakeEmpty(const char* path);

// A disk image of FAT32 or FAT16 (fatBits 32 or 16) whose subdirectory `directory` holds `files`
// empty files of 8.3 names, beside one file in the root (made by mkfs.fat and mtools), made once and
// kept. 0 when it is there, else -1.
int MakeFatImage(const char* image, int fatBits, const char* directory, int files);

#endif
