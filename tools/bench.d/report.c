// The benchmark's report: medians of the rounds, each round's ratios, and every speed target with the
// figure measured and PASS or FAIL (judged in a full run only).
#define _GNU_SOURCE
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/statfs.h>
#include <sys/utsname.h>
#include <time.h>
#include <unistd.h>

#include "bench.h"

// Turns the measurements gathered in struct Bench into printed tables and returns the number of
// targets missed. Report runs the sections in order: heading, listings, growth, memory, then the
// probe, start-up and FAT comparisons, and last the targets, which reuse ratios worked out on the
// way. Compared series are divided round by round and the median of those ratios is shown, so a
// load that slows one round weighs on both sides alike. The ratio helpers fill a caller's array of
// kMaxRounds and return the median; PrintRatios prints both. The last entry of sizes is taken as
// the largest.
static const char* const kOutputTitles[kOutputs] = {"into a drained pseudo-terminal (25x80)",
                                                    "without a terminal (output into a drained pipe)"};

// Two comparisons are subtracted, not the values: a difference such as 0.0102 - 0.0101 seconds
// would become 0 as an int, and unequal times would count as equal.
static int Ascending(const void* a, const void* b) {
    double x = *(const double*)a, y = *(const double*)b;
    return (x > y) - (x < y);
}

// Sorts a copy, because callers print the same array afterwards in round order. An even count
// averages the middle two: 1, 2, 4, 9 gives 3. count must lie between 1 and the size of sorted.
static double Median(const double* values, int count) {
    double sorted[kMaxRounds * kMaxShortRuns];
    memcpy(sorted, values, (size_t)count * sizeof *values);
    qsort(sorted, (size_t)count, sizeof *sorted, Ascending);
    return count % 2 ? sorted[count / 2] : (sorted[count / 2 - 1] + sorted[count / 2]) / 2;
}

// Chooses the field FigureOf reads, so that one median and one ratio function serve time, memory
// and bytes; each comes out as a double in the unit it was measured in.
enum Figure { kSeconds, kPeakKib, kBytes };

static double FigureOf(const struct Measured* measured, enum Figure figure) {
    return figure == kSeconds   ? measured->seconds
           : figure == kPeakKib ? (double)measured->peakKib
                                : (double)measured->bytes;
}

// The runs must lie next to each other in memory, and count has the same limits as in Median.
static double MedianOf(const struct Measured* runs, int count, enum Figure figure) {
    double values[kMaxRounds * kMaxShortRuns];
    for (int i = 0; i < count; ++i)
        values[i] = FigureOf(&runs[i], figure);
    return Median(values, count);
}

// The ratio of two series round by round, into ratios; their median returned.
static double RoundRatios(const struct Measured* a, const struct Measured* b, int rounds, enum Figure figure,
                          double* ratios) {
    // The median of the ratios is not the ratio of the medians: 2, 4, 9 over 1, 4, 3 gives 2, 1, 3
    // and so 2, where the medians 4 and 3 would give 1.33. Both series must hold the same rounds
    // at the same index.
    for (int r = 0; r < rounds; ++r)
        ratios[r] = FigureOf(&a[r], figure) / FigureOf(&b[r], figure);
    return Median(ratios, rounds);
}

// Each round's median of runs made perRound times a round, into medians.
static void RoundMedians(const struct Measured* runs, int perRound, int rounds, double* medians) {
    // The runs lie round after round: with 20 a round, round 2 is runs 40 to 59. With perRound 1
    // this just copies the seconds.
    for (int r = 0; r < rounds; ++r)
        medians[r] = MedianOf(runs + r * perRound, perRound, kSeconds);
}

// As RoundRatios, but for series already reduced to one number a round by RoundMedians.
static double Ratios(const double* a, const double* b, int rounds, double* ratios) {
    for (int r = 0; r < rounds; ++r)
        ratios[r] = a[r] / b[r];
    return Median(ratios, rounds);
}

// Prints as "0.52 [0.50 0.52 0.55]", the rounds in the order they ran, so that a single disturbed
// round stands out.
static void PrintRatios(double median, const double* ratios, int rounds) {
    printf("  %5.2f [", median);
    for (int r = 0; r < rounds; ++r)
        printf(r ? " %.2f" : "%.2f", ratios[r]);
    printf("]");
}

// The result is a literal or the static buffer, so the caller frees nothing, but a second call for
// another unknown type overwrites the first one's text.
static const char* FileSystem(const char* path) {
    static char other[32];
    struct statfs figures;
    if (statfs(path, &figures) != 0)
        return "?";
    // The cast matters where f_type is a signed 32-bit type: 0x9123683E would be negative there.
    switch ((unsigned long)figures.f_type) {
    case 0xEF53:
        return "ext2/3/4";
    case 0x58465342:
        return "xfs";
    case 0x9123683E:
        return "btrfs";
    case 0x01021994:
        return "tmpfs: not a disk";
    default:
        snprintf(other, sizeof other, "type 0x%lx", (unsigned long)figures.f_type);
        return other;
    }
}

static void PrintHeading(const struct Bench* bench) {
    char when[64];
    time_t now = time(NULL);
    strftime(when, sizeof when, "%Y-%m-%d %H:%M", localtime(&now));
    struct utsname system;
    uname(&system);
    char processor[128] = "?";
    FILE* info = fopen("/proc/cpuinfo", "r");
    // A missing /proc/cpuinfo ends the loop at once and leaves the processor as "?". The first
    // "model name" line is enough, as the others repeat it for each further processor.
    for (char line[256]; info && fgets(line, sizeof line, info);)
        if (!strncmp(line, "model name", 10) && strchr(line, ':')) {
            snprintf(processor, sizeof processor, "%s", strchr(line, ':') + 2);
            processor[strcspn(processor, "\n")] = 0;
            break;
        }
    if (info)
        fclose(info);
    char here[PATH_MAX];
    const char* directory = bench->directory;
    const size_t hereLength = getcwd(here, sizeof here) ? strlen(here) : 0;
    // Shortens a path below the current directory: from /src, /src/tmp/x becomes tmp/x. The test
    // for '/' keeps /src2/x whole, which also begins with /src.
    if (hereLength > 0 && !strncmp(directory, here, hereLength) && directory[hereLength] == '/')
        directory += hereLength + 1;
    printf("tools/bench, %s: %d round%s after one not counted\n", when, bench->rounds,
           bench->rounds == 1 ? "" : "s");
    printf("Linux %s, %s, load %s at the start; files in %s (%s)\n", system.release, processor, bench->load,
           directory, FileSystem(bench->directory));
    printf("All programs under LC_ALL=C.UTF-8, ls with --color=never\n");
}

static void PrintListings(const struct Bench* bench, int output) {
    printf("\nListing %s: median milliseconds; dirlijst's ratios: median [each round]\n",
           kOutputTitles[output]);
    // A ratio below 10 takes four characters and a separator, so the column grows by five for each
    // round and the second title stays above its figures.
    printf("%9s %10s %10s %10s   %-*s  %s\n", "files", "dirlijst", "ls -l", "minimal", 8 + 5 * bench->rounds,
           "dirlijst/ls -l", "dirlijst/minimal");
    double ratios[kMaxRounds];
    for (int s = 0; s < bench->sizeCount; ++s) {
        printf("%9d", bench->sizes[s]);
        for (int l = 0; l < kListers; ++l)
            printf(" %10.1f", 1e3 * MedianOf(bench->listing[output][l][s], bench->rounds, kSeconds));
        printf(" ");
        // The order of these enum values has to match the two ratio titles in the heading.
        for (int other = kLs; other <= kMinimal; ++other) {
            double median = RoundRatios(bench->listing[output][kDirlijst][s],
                                        bench->listing[output][other][s], bench->rounds, kSeconds, ratios);
            PrintRatios(median, ratios, bench->rounds);
        }
        printf("\n");
    }
}

// time(largest) / time(largest / 10), or 0 where the sizes hold no such pair.
static double Growth(const struct Bench* bench, int output, enum Lister lister) {
    // Looks for the size that is exactly a tenth of the last one: with 1000, 10000 and 100000 it
    // divides the time at 100000 by that at 10000. A single size leaves the loop empty and gives
    // 0.
    int big = bench->sizeCount - 1;
    for (int s = 0; s < big; ++s)
        if (bench->sizes[s] * 10 == bench->sizes[big])
            return MedianOf(bench->listing[output][lister][big], bench->rounds, kSeconds) /
                   MedianOf(bench->listing[output][lister][s], bench->rounds, kSeconds);
    return 0;
}

static void PrintGrowth(const struct Bench* bench) {
    int big = bench->sizes[bench->sizeCount - 1];
    // Whether the pair exists depends on the sizes alone, so one lister and one output answer for
    // the whole table.
    if (Growth(bench, kIntoTerminal, kDirlijst) == 0)
        return;
    printf("\ntime(%d) / time(%d) of the medians:\n", big, big / 10);
    for (int output = 0; output < kOutputs; ++output) {
        printf("  %-47s", kOutputTitles[output]);
        for (int l = 0; l < kListers; ++l)
            printf("  %s %.2f", kListerNames[l], Growth(bench, output, (enum Lister)l));
        printf("\n");
    }
}

static void PrintMemoryAndBytes(const struct Bench* bench) {
    printf("\nInto the pseudo-terminal: peak memory (maxrss, MiB) and bytes per listed file, medians\n");
    printf("%9s %10s %10s %10s  %14s  %10s %10s %10s\n", "files", "dirlijst", "ls -l", "minimal",
           "dirlijst/ls -l", "dirlijst", "ls -l", "minimal");
    for (int s = 0; s < bench->sizeCount; ++s) {
        const int n = bench->sizes[s];
        printf("%9d", n);
        for (int l = 0; l < kListers; ++l)
            printf(" %10.1f", MedianOf(bench->listing[kIntoTerminal][l][s], bench->rounds, kPeakKib) / 1024);
        // RoundRatios needs somewhere to put the single rounds; here only the median it returns is
        // printed.
        double ratios[kMaxRounds];
        printf("  %14.2f ",
               RoundRatios(bench->listing[kIntoTerminal][kDirlijst][s], bench->listing[kIntoTerminal][kLs][s],
                           bench->rounds, kPeakKib, ratios));
        for (int l = 0; l < kListers; ++l)
            printf(" %10.1f", MedianOf(bench->listing[kIntoTerminal][l][s], bench->rounds, kBytes) / n);
        printf("\n");
    }
}

// One row of the target table. The limit is inclusive, and smaller is better for every row.
struct Target {
    const char* what;
    double measured; // 0: not measured in this run
    double most;
};

// The targets are set for a full run, at 100000 files: a run of other sizes (--quick, --sizes) shows
// the figures beside them and judges none.
static int PrintTargets(const struct Bench* bench, const struct Target* targets, int count) {
    const int big = bench->sizes[bench->sizeCount - 1];
    const int judged = big == 100000;
    if (judged)
        printf("\nTargets, at %d files into the pseudo-terminal:\n", big);
    else
        printf("\nTargets, for a full run at 100000 files; here at %d files into the pseudo-terminal, not judged:\n",
               big);
    int failed = 0;
    for (int t = 0; t < count; ++t) {
        const struct Target* target = &targets[t];
        // Growth gives 0 when there is no pair of sizes; such a row prints n/a and doesn't count
        // as failed.
        if (target->measured == 0) {
            printf("  %-38s %8s  at most %-5g  n/a\n", target->what, "-", target->most);
            continue;
        }
        // Compares the unrounded figure: 0.604 against at most 0.6 prints as 0.60 and still fails.
        const int pass = target->measured <= target->most;
        // Adds 1 only for a miss in a judged run, so a run of other sizes returns 0 whatever it
        // measured.
        failed += judged && !pass;
        printf("  %-38s %8.2f  at most %-5g  %s\n", target->what, target->measured, target->most,
               !judged ? "for a full run" : pass ? "PASS" : "FAIL");
    }
    return failed;
}

// Needs at least one round and one size, since the medians and the last size are read without a
// check. The result is PrintTargets' count of failures.
int Report(const struct Bench* bench) {
    PrintHeading(bench);
    for (int output = 0; output < kOutputs; ++output)
        PrintListings(bench, output);
    PrintGrowth(bench);
    PrintMemoryAndBytes(bench);

    const int big = bench->sizeCount - 1, rounds = bench->rounds;
    const int shortRuns = bench->shortRuns;
    double testbestand[kMaxRounds], touch[kMaxRounds], probeRatios[kMaxRounds];
    // testbestand runs once a round and touch shortRuns times; reducing both to one number a round
    // lets Ratios pair them.
    RoundMedians(bench->testbestand, 1, rounds, testbestand);
    RoundMedians(bench->touch, shortRuns, rounds, touch);
    const double probeRatio = Ratios(testbestand, touch, rounds, probeRatios);
    printf("\ntestbestand in the %d files (no TEST.DAT; Enter typed into the pseudo-terminal) %.1f ms,\n",
           bench->sizes[big], 1e3 * Median(testbestand, rounds));
    printf("touch TEST.DAT there %.2f ms (%d runs a round); testbestand/touch:", 1e3 * Median(touch, rounds),
           shortRuns);
    PrintRatios(probeRatio, probeRatios, rounds);

    // Both programs are reduced to a median a round before dividing, so that one slow start among
    // the short runs hardly moves the ratio.
    double startDirlijst[kMaxRounds], startLs[kMaxRounds], startRatios[kMaxRounds];
    RoundMedians(bench->start[kStartDirlijst], shortRuns, rounds, startDirlijst);
    RoundMedians(bench->start[kStartLs], shortRuns, rounds, startLs);
    const double startRatio = Ratios(startDirlijst, startLs, rounds, startRatios);
    printf("\nStart-up in an empty directory, into the pseudo-terminal, %d runs each a round: dirlijst %.2f "
           "ms,\n"
           "ls -l %.2f ms; dirlijst/ls -l:",
           shortRuns, 1e3 * Median(startDirlijst, rounds), 1e3 * Median(startLs, rounds));
    PrintRatios(startRatio, startRatios, rounds);
    printf("\n");

    printf("\nA subdirectory (\\%s) of %d files on a FAT image, into the pseudo-terminal: dirlijst on drive C:\n"
           "started there, and mdir of mtools: median milliseconds; dirlijst/mdir: median [each round]\n"
           "    image   dirlijst       mdir   dirlijst/mdir\n",
           BENCH_FAT_DIRECTORY, bench->fatFiles);
    // Kept beyond the loop, because the last two targets use these medians again.
    double fatRatio[kFatKinds];
    for (int f = 0; f < kFatKinds; ++f) {
        double fatRatios[kMaxRounds];
        fatRatio[f] = RoundRatios(bench->fatListing[f][kFatDirlijst], bench->fatListing[f][kMdir], rounds, kSeconds,
                                  fatRatios);
        printf("%9s %10.1f %10.1f  ", kFatKindNames[f],
               1e3 * MedianOf(bench->fatListing[f][kFatDirlijst], rounds, kSeconds),
               1e3 * MedianOf(bench->fatListing[f][kMdir], rounds, kSeconds));
        PrintRatios(fatRatio[f], fatRatios, rounds);
        printf("\n");
    }

    // Scratch space which every RoundRatios call below overwrites; only the returned medians go
    // into the table.
    double ratios[kMaxRounds];
    // The time, memory and byte rows use the largest size and the pseudo-terminal, as
    // PrintTargets' heading says. A new row needs no other change, as the count comes from sizeof.
    const struct Target targets[] = {
        {"dirlijst / ls -l, time",
         RoundRatios(bench->listing[kIntoTerminal][kDirlijst][big], bench->listing[kIntoTerminal][kLs][big],
                     rounds, kSeconds, ratios),
         0.6},
        {"dirlijst / minimal, time",
         RoundRatios(bench->listing[kIntoTerminal][kDirlijst][big],
                     bench->listing[kIntoTerminal][kMinimal][big], rounds, kSeconds, ratios),
         1.3},
        {"dirlijst time(N) / time(N/10)", Growth(bench, kIntoTerminal, kDirlijst), 10.5},
        {"dirlijst / ls -l, peak memory",
         RoundRatios(bench->listing[kIntoTerminal][kDirlijst][big], bench->listing[kIntoTerminal][kLs][big],
                     rounds, kPeakKib, ratios),
         0.5},
        {"dirlijst, bytes per listed file",
         MedianOf(bench->listing[kIntoTerminal][kDirlijst][big], rounds, kBytes) / bench->sizes[big], 51},
        {"testbestand / touch TEST.DAT, time", probeRatio, 10},
        {"dirlijst / ls -l, start-up time", startRatio, 1.0},
        {"dirlijst / mdir, FAT32 directory, time", fatRatio[kFat32], 1.0},
        {"dirlijst / mdir, FAT16 directory, time", fatRatio[kFat16], 1.0},
    };
    return PrintTargets(bench, targets, (int)(sizeof targets / sizeof *targets));
}
