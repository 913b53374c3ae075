// What the benchmark measures and what it found: shared by the rounds and the report.
#ifndef BENCH_BENCH_H
#define BENCH_BENCH_H

#include "measure.h"

enum { kMaxSizes = 8, kMaxRounds = 50, kMaxShortRuns = 20 };
enum Lister { kDirlijst, kLs, kMinimal, kListers };
enum Probe { kTestbestand, kTouch, kProbes };
enum Start { kStartDirlijst, kStartLs, kStarts };
enum FatLister { kFatDirlijst, kMdir, kFatListers }; // on a FAT image: dirlijst, and mdir of mtools
enum FatKind { kFat32, kFat16, kFatKinds };          // the images' file systems
enum { kOutputs = 2 }; // kIntoTerminal, kNoTerminal

struct Bench {
    // What to run.
    int sizes[kMaxSizes];
    int sizeCount;
    int rounds;
    int shortRuns; // per program and round, of the short ones: touch, the start-ups
    const char* directory;
    char load[32]; // the machine's load average over the last minute, at the start

    // What each run measured, per round.
    struct Measured listing[kOutputs][kListers][kMaxSizes][kMaxRounds];
    struct Measured testbestand[kMaxRounds];
    struct Measured touch[kMaxRounds * kMaxShortRuns];          // round by round
    struct Measured start[kStarts][kMaxRounds * kMaxShortRuns]; // round by round
    // A subdirectory of a FAT32 and of a FAT16 image holding the files of one size (10,000 where
    // that is among them).
    int fatFiles;
    struct Measured fatListing[kFatKinds][kFatListers][kMaxRounds];
};

extern const char* const kListerNames[kListers];
extern const char* const kFatKindNames[kFatKinds];
// The subdirectory of the images that holds the files, as dirlijst starts in it and mdir names it.
#define BENCH_FAT_DIRECTORY "LIJST"

// The tables, the ratios and the speed targets with PASS or FAIL; the number of targets failed.
int Report(const struct Bench* bench);

#endif
