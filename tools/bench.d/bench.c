// tools/bench's measuring side: dirlijst, `ls -l` and the minimal program over directories of 1,000 to
// 100,000 files, into a drained pseudo-terminal and without a terminal, interleaved over several
// rounds; testbestand against `touch TEST.DAT` in the largest directory; start-up on an empty one;
// dirlijst against mdir over a subdirectory of a FAT32 and of a FAT16 image.
#define _GNU_SOURCE
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "bench.h"
#include "fixtures.h"

// Indexed by enum Lister, so the order must stay that of the enum.
const char* const kListerNames[kListers] = {"dirlijst", "ls -l", "minimal"};
const char* const kFatKindNames[kFatKinds] = {"FAT32", "FAT16"};

extern char** environ;

// The 2 is the exit status main passes on, kept apart from the 1 that --check gives for a missed
// target.
static int NotUnderstood(const char* what) {
    fprintf(stderr, "bench: %s: not understood; tools/bench --help names the options\n", what);
    return 2;
}

// The directory is at most kMaxDirectory long (checked at the start), so no path here is cut short.
enum { kMaxDirectory = 1024, kPathRoom = kMaxDirectory + 64 };

// Argument vectors for the programs measured. Element 0 comes from the command line and main fills
// in the fixed arguments; mdir[2] is set anew by ListFat for each image.
struct Programs {
    char* dirlijst[2];
    char* testbestand[2];
    char* minimal[2];
    char* ls[4];
    char* touch[3];
    char* mdir[4];
};

static const int kFatBits[kFatKinds] = {32, 16};

// The caller's environment without what changes how the programs list, plus one locale for all, a
// terminal type and drive C: (set per directory, in the last place but one), and on an image the
// directory dirlijst starts in (in the last place).
static char** environment;
// Once MakeEnvironment is done this stays put: it is the first of the two slots that the functions
// below rewrite for each run.
static size_t driveIndex;

static void MakeEnvironment(void) {
    static const char* const kDropped[] = {
        "LANG=",          "LANGUAGE=",       "LC_",          "TERM=",       "COLUMNS=",    "LINES=",
        "LS_COLORS=",     "DOS_DRIVE_",      "DOSDIENSTEN_", "TIME_STYLE=", "BLOCK_SIZE=", "LS_BLOCK_SIZE=",
        "QUOTING_STYLE=", "POSIXLY_CORRECT=", "DOS_START_DIRECTORY="};
    size_t count = 0;
    while (environ[count])
        ++count;
    // Room for the case that nothing is dropped: the caller's entries, the two added below, the
    // two slots set per run and the closing NULL, which calloc has already put there.
    environment = calloc(count + 5, sizeof *environment);
    for (size_t i = 0; i < count; ++i) {
        int drop = 0;
        // Names are compared by prefix: an entry with its = drops one variable, while LC_ or
        // DOS_DRIVE_ drops a whole family.
        for (size_t d = 0; d < sizeof kDropped / sizeof *kDropped; ++d)
            drop |= strncmp(environ[i], kDropped[d], strlen(kDropped[d])) == 0;
        if (!drop)
            environment[driveIndex++] = environ[i];
    }
    environment[driveIndex++] = "LC_ALL=C.UTF-8";
    environment[driveIndex++] = "TERM=xterm";
}

// The drive text and the array are shared by all runs, so what this returns holds only until the
// next call of one of the environment functions.
static char** EnvironmentFor(const char* directory) {
    static char drive[kPathRoom + 16];
    if (snprintf(drive, sizeof drive, "DOS_DRIVE_C=%s", directory) >= (int)sizeof drive)
        abort();
    environment[driveIndex] = drive;
    // Ends the list here, which also takes away a start directory left by an earlier run on an
    // image.
    environment[driveIndex + 1] = NULL;
    return environment;
}

static char** EnvironmentOnImage(const char* image) {
    // Must come first, as it writes NULL into the slot that the next line fills; the slot after
    // that is still NULL from calloc.
    EnvironmentFor(image);
    environment[driveIndex + 1] = "DOS_START_DIRECTORY=C:\\" BENCH_FAT_DIRECTORY;
    return environment;
}

// mdir finds no mtools configuration for an image without this.
static char** MtoolsEnvironment(void) {
    // Takes the place of the drive, which mdir does not need; the next call of EnvironmentFor puts
    // a drive back.
    environment[driveIndex] = "MTOOLS_SKIP_CHECK=1";
    environment[driveIndex + 1] = NULL;
    return environment;
}

// The buffer must have kPathRoom bytes. A path that does not fit ends the program, since a
// shortened one could name another file to make or unlink.
static void Path(char* out, const char* directory, const char* name) {
    if (snprintf(out, kPathRoom, "%s/%s", directory, name) >= kPathRoom)
        abort();
}

static int Run(char* const* argv, const char* directory, enum Output output, const char* typed,
               struct Measured* measured) {
    struct Run run = {argv, EnvironmentFor(directory), directory, output, typed};
    return Measure(&run, measured);
}

// A listing must have all the directory's files; dirlijst's output is the subject, not checked here.
static int ListedAll(enum Lister lister, enum Output output, const struct Measured* measured, int files) {
    // ls -l prints a line with the total before the files, so 1000 files make 1001 lines.
    long long expected = lister == kLs ? files + 1 : files;
    if (lister == kDirlijst || measured->lines == expected)
        return 0;
    fprintf(stderr, "bench: %s %s listed %lld lines for %d files\n", kListerNames[lister],
            output == kIntoTerminal ? "into the terminal" : "without a terminal", measured->lines, files);
    return -1;
}

static int ListOnce(const struct Programs* programs, enum Lister lister, enum Output output,
                    const char* directory, int files, struct Measured* measured) {
    char* const* argv = lister == kDirlijst ? programs->dirlijst
                        : lister == kLs     ? programs->ls
                                            : programs->minimal;
    if (Run(argv, directory, output, NULL, measured) != 0)
        return -1;
    return ListedAll(lister, output, measured, files);
}

// testbestand finds no TEST.DAT and makes it, then waits for Enter; touch makes it too.
static int ProbeOnce(const struct Programs* programs, enum Probe probe, const char* directory,
                     struct Measured* measured) {
    char test[kPathRoom];
    Path(test, directory, "TEST.DAT");
    // Both programs must start without the file, or the run would time opening an existing one.
    unlink(test);
    // The carriage return is the Enter key; Measure sends it once the program has taken the
    // terminal out of line mode.
    int result = probe == kTestbestand ? Run(programs->testbestand, directory, kIntoTerminal, "\r", measured)
                                       : Run(programs->touch, directory, kIntoTerminal, NULL, measured);
    // A zero exit status does not show that the file was made, so a run that did nothing is caught
    // here and not counted as a fast one.
    if (result == 0 && access(test, F_OK) != 0) {
        fprintf(stderr, "bench: %s made no TEST.DAT\n", probe == kTestbestand ? "testbestand" : "touch");
        result = -1;
    }
    // The directory is also one of those listed, and a file left in it would make the next count
    // of lines one too high.
    unlink(test);
    return result;
}

// dirlijst with drive C: the image, started in its subdirectory; mdir on the same directory, which
// must list every file (a line each, beside its heading and totals).
static int ListFat(struct Programs* programs, enum FatLister lister, const char* image, const char* directory,
                   int files, struct Measured* measured) {
    // The directory is only where the process starts on the host; the files listed are those on
    // the image.
    struct Run run = {programs->dirlijst, EnvironmentOnImage(image), directory, kIntoTerminal, NULL};
    if (lister == kMdir) {
        programs->mdir[2] = (char*)image;
        run.argv = programs->mdir;
        // Must follow EnvironmentOnImage in the initializer above, because both write the same two
        // slots and the last one called decides what the program sees.
        run.envp = MtoolsEnvironment();
    }
    if (Measure(&run, measured) != 0)
        return -1;
    // Only a lower bound, as the heading and totals add lines of their own.
    if (lister == kMdir && measured->lines < files) {
        fprintf(stderr, "bench: mdir listed %lld lines for %d files in %s\n", measured->lines, files, image);
        return -1;
    }
    return 0;
}

// Makes or finds the fixtures, does one uncounted pass, then fills the result arrays round by
// round. The first failure ends it with -1, so a report is made only from complete results.
static int Rounds(struct Bench* bench, struct Programs* programs) {
    char listing[kMaxSizes][kPathRoom], empty[kPathRoom];
    for (int s = 0; s < bench->sizeCount; ++s) {
        char name[32];
        snprintf(name, sizeof name, "files-%d", bench->sizes[s]);
        Path(listing[s], bench->directory, name);
        // A complete directory is kept as it is, with whatever an earlier run left in it, hence
        // the unlink below.
        if (MakeListing(listing[s], bench->sizes[s]) != 0)
            return -1;
        char test[kPathRoom];
        Path(test, listing[s], "TEST.DAT");
        unlink(test); // left by a run broken off
    }
    Path(empty, bench->directory, "empty");
    if (MakeEmpty(empty) != 0)
        return -1;
    // Sizes accepts only rising numbers, so the last directory is the largest.
    const char* big = listing[bench->sizeCount - 1];
    // The largest size serves for the images unless 10,000 is among the sizes: 1000,10000,100000
    // gives index 1, a lone 100 gives index 0.
    int fatSize = bench->sizeCount - 1;
    for (int s = 0; s < bench->sizeCount; ++s)
        if (bench->sizes[s] == 10000)
            fatSize = s;
    bench->fatFiles = bench->sizes[fatSize];
    char image[kFatKinds][kPathRoom];
    for (int f = 0; f < kFatKinds; ++f) {
        char imageName[48];
        // MakeFatImage keeps a finished image by its name, so the name carries all that sets its
        // contents, as in fat32-LIJST-10000.img; another size then gets another image.
        snprintf(imageName, sizeof imageName, "fat%d-%s-%d.img", kFatBits[f], BENCH_FAT_DIRECTORY, bench->fatFiles);
        Path(image[f], bench->directory, imageName);
        if (MakeFatImage(image[f], kFatBits[f], BENCH_FAT_DIRECTORY, bench->fatFiles) != 0)
            return -1;
    }

    // A round not counted first, for the caches.
    struct Measured ignored;
    for (int s = 0; s < bench->sizeCount; ++s)
        for (int l = 0; l < kListers; ++l)
            if (ListOnce(programs, (enum Lister)l, kIntoTerminal, listing[s], bench->sizes[s], &ignored) != 0)
                return -1;
    if (ProbeOnce(programs, kTestbestand, big, &ignored) != 0 || ProbeOnce(programs, kTouch, big, &ignored))
        return -1;
    for (int i = 0; i < kFatKinds; ++i)
        for (int f = 0; f < kFatListers; ++f)
            if (ListFat(programs, (enum FatLister)f, image[i], empty, bench->fatFiles, &ignored) != 0)
                return -1;

    for (int r = 0; r < bench->rounds; ++r) {
        for (int s = 0; s < bench->sizeCount; ++s)
            for (int o = 0; o < kOutputs; ++o)
                for (int k = 0; k < kListers; ++k) {
                    // Each round begins with another program, so none is always first after a pause.
                    enum Lister l = (enum Lister)((k + r) % kListers);
                    if (ListOnce(programs, l, (enum Output)o, listing[s], bench->sizes[s],
                                 &bench->listing[o][l][s][r]) != 0)
                        return -1;
                }
        for (int k = 0; k < kProbes; ++k) {
            // testbestand runs once in a round and touch shortRuns times. Even rounds begin with
            // testbestand, odd ones with touch.
            if ((k + r) % kProbes == kTestbestand) {
                if (ProbeOnce(programs, kTestbestand, big, &bench->testbestand[r]) != 0)
                    return -1;
                continue;
            }
            for (int i = 0; i < bench->shortRuns; ++i)
                if (ProbeOnce(programs, kTouch, big, &bench->touch[r * bench->shortRuns + i]) != 0)
                    return -1;
        }
        for (int i = 0; i < kFatKinds; ++i)
            for (int k = 0; k < kFatListers; ++k) {
                enum FatLister f = (enum FatLister)((k + r) % kFatListers);
                if (ListFat(programs, f, image[i], empty, bench->fatFiles, &bench->fatListing[i][f][r]) != 0)
                    return -1;
            }
        for (int i = 0; i < bench->shortRuns; ++i)
            for (int k = 0; k < kStarts; ++k) {
                // The short run's number counts in the turn as well, so the two programs change
                // places at each repetition and not only at each round.
                enum Start p = (enum Start)((k + i + r) % kStarts);
                char* const* argv = p == kStartDirlijst ? programs->dirlijst : programs->ls;
                if (Run(argv, empty, kIntoTerminal, NULL, &bench->start[p][r * bench->shortRuns + i]) != 0)
                    return -1;
            }
    }
    return 0;
}

// Reads a comma-separated list, which strtok cuts up in place, so it must be writable. Returns -1
// for an empty list, for more than kMaxSizes numbers and for a part that is not above the one
// before it; atoi makes 0 of a word, which is refused too. The count is reset first, so a later
// list replaces an earlier one.
static int Sizes(struct Bench* bench, char* list) {
    bench->sizeCount = 0;
    for (char* part = strtok(list, ","); part; part = strtok(NULL, ",")) {
        int files = atoi(part);
        if (files < 1 || bench->sizeCount == kMaxSizes)
            return -1;
        if (bench->sizeCount > 0 && files <= bench->sizes[bench->sizeCount - 1])
            return -1;
        bench->sizes[bench->sizeCount++] = files;
    }
    return bench->sizeCount > 0 ? 0 : -1;
}

int main(int argc, char** argv) {
    static struct Bench bench;
    static struct Programs programs;
    // An array and not a pointer to a literal, because Sizes writes into it.
    char defaultSizes[] = "1000,10000,100000";
    bench.rounds = 5;
    bench.shortRuns = 10;
    bench.directory = "build/bench";
    Sizes(&bench, defaultSizes);
    int check = 0;
    for (int i = 1; i < argc; ++i) {
        const char* option = argv[i];
        // NULL after the last argument, so an option that lacks its value matches none of the
        // tests below and ends in NotUnderstood.
        char* value = i + 1 < argc ? argv[i + 1] : NULL;
        // Says whether to skip an argument after this one; the flags without a value set it back
        // to 0.
        int takesValue = 1;
        if (!strcmp(option, "--dirlijst") && value)
            programs.dirlijst[0] = value;
        else if (!strcmp(option, "--testbestand") && value)
            programs.testbestand[0] = value;
        else if (!strcmp(option, "--minimal") && value)
            programs.minimal[0] = value;
        else if (!strcmp(option, "--ls") && value)
            programs.ls[0] = value;
        else if (!strcmp(option, "--touch") && value)
            programs.touch[0] = value;
        else if (!strcmp(option, "--mdir") && value)
            programs.mdir[0] = value;
        else if (!strcmp(option, "--dir") && value)
            bench.directory = value;
        else if (!strcmp(option, "--rounds") && value && atoi(value) >= 1 && atoi(value) <= kMaxRounds)
            bench.rounds = atoi(value);
        else if (!strcmp(option, "--sizes") && value && Sizes(&bench, value) == 0)
            ;
        else {
            takesValue = 0;
            // Options work in order: --quick replaces sizes and rounds given before it, and those
            // given after it replace its own.
            if (!strcmp(option, "--quick")) {
                char quickSizes[] = "100";
                Sizes(&bench, quickSizes);
                bench.rounds = 1;
                bench.shortRuns = 1;
            } else if (!strcmp(option, "--check")) {
                check = 1;
            } else {
                return NotUnderstood(option);
            }
        }
        i += takesValue;
    }
    if (!programs.dirlijst[0] || !programs.testbestand[0] || !programs.minimal[0] || !programs.ls[0] ||
        !programs.touch[0] || !programs.mdir[0])
        return NotUnderstood("a program not named");
    char** paths[] = {&programs.dirlijst[0], &programs.testbestand[0], &programs.minimal[0], &programs.ls[0],
                      &programs.touch[0]};
    for (size_t p = 0; p < sizeof paths / sizeof *paths; ++p) {
        // The child changes to the directory it lists before it executes the program, so a
        // relative path would no longer lead there.
        char* absolute = realpath(*paths[p], NULL);
        if (!absolute || access(absolute, X_OK) != 0) {
            fprintf(stderr, "bench: %s: no program there\n", *paths[p]);
            return 2;
        }
        *paths[p] = absolute;
    }
    // The elements after these arguments stay NULL, as programs is static, and that ends the lists
    // of ls and touch for execve.
    programs.ls[1] = "-l";
    programs.ls[2] = "--color=never";
    programs.touch[1] = "TEST.DAT";
    // mdir is one name of mtools, which acts by the name it is called by: its path is not resolved.
    if (access(programs.mdir[0], X_OK) != 0) {
        fprintf(stderr, "bench: %s: no program there\n", programs.mdir[0]);
        return 2;
    }
    programs.mdir[1] = "-i";
    // The two colons mean the image given with -i, so this names the subdirectory on it.
    programs.mdir[3] = "::" BENCH_FAT_DIRECTORY;
    // The result is not looked at: the directory may well exist, and where it could not be made
    // realpath fails below. Only the last level is made, so the parent must be there.
    mkdir(bench.directory, 0755);
    static char directory[PATH_MAX];
    // Made absolute because the paths built from it are used by children that have changed
    // directory; static storage keeps it for the report.
    if (!realpath(bench.directory, directory) || strlen(directory) > kMaxDirectory) {
        fprintf(stderr, "bench: %s: no directory of at most %d characters\n", bench.directory, kMaxDirectory);
        return 2;
    }
    bench.directory = directory;
    // Must come before Rounds, whose runs write their slots into this array.
    MakeEnvironment();
    FILE* load = fopen("/proc/loadavg", "r");
    // Takes the first figure only; 31 characters and the closing zero just fill bench.load.
    if (!load || fscanf(load, "%31s", bench.load) != 1)
        strcpy(bench.load, "?");
    if (load)
        fclose(load);
    if (Rounds(&bench, &programs) != 0)
        return 2;
    int failed = Report(&bench);
    // Missed targets change the exit status only under --check; without it the report alone tells
    // of them.
    return check && failed ? 1 : 0;
}
