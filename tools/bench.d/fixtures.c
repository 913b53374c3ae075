// The fixture directories: made once and kept, a marker beside each saying that it is complete, so that
// a run broken off while making one makes it anew.
#define _GNU_SOURCE
#include "fixtures.h"

#include <dirent.h>
#include <stdlib.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static int Failed(const char* path, const char* what) {
    fprintf(stderr, "bench: %s: %s: %s\n", path, what, strerror(errno));
    return -1;
}

int MakeEmpty(const char* path) {
    if (mkdir(path, 0755) == 0)
        return 0;
    if (errno != EEXIST)
        return Failed(path, "mkdir");
    DIR* directory = opendir(path);
    if (!directory)
        return Failed(path, "opendir");
    struct dirent* entry;
    while ((entry = readdir(directory)))
        if (strcmp(entry->d_name, ".") && strcmp(entry->d_name, "..") &&
            unlinkat(dirfd(directory), entry->d_name, 0) != 0) {
            closedir(directory);
            return Failed(entry->d_name, "unlink");
        }
    closedir(directory);
    return 0;
}

int MakeListing(const char* path, int files) {
    char marker[4096];
    snprintf(marker, sizeof marker, "%s.made", path);
    if (access(marker, F_OK) == 0)
        return 0;
    if (MakeEmpty(path) != 0)
        return -1;
    int directory = open(path, O_RDONLY | O_DIRECTORY);
    if (directory < 0)
        return Failed(path, "open");
    for (int i = 0; i < files; ++i) {
        char name[64];
        if (i % 2 == 0)
            snprintf(name, sizeof name, "F%07d.DAT", i);
        else
            snprintf(name, sizeof name, "Lang bestand %d.tekst", i);
        int file = openat(directory, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (file < 0) {
            close(directory);
            return Failed(name, "create");
        }
        close(file);
    }
    close(directory);
    int made = open(marker, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (made < 0)
        return Failed(marker, "create");
    close(made);
    return 0;
}

int MakeFatImage(const char* image, int fatBits, const char* directory, int files) {
    char done[4200], names[4200], command[12800];
    snprintf(done, sizeof done, "%s.complete", image);
    if (access(done, F_OK) == 0 && access(image, F_OK) == 0)
        return 0;
    // The files under 8.3 names (mcopy makes aliases for long ones slowly), in a directory of their own.
    snprintf(names, sizeof names, "%s.files", image);
    if (MakeEmpty(names) != 0)
        return -1;
    for (int i = 0; i < files; ++i) {
        char path[4300];
        snprintf(path, sizeof path, "%s/F%07d.TXT", names, i);
        int file = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (file < 0)
            return Failed(path, "open");
        close(file);
    }
    // 100 MB: with one sector a cluster for FAT32, four for FAT16 (within FAT16's count of clusters).
    // The subdirectory's clusters come one after another, as mcopy takes them.
    snprintf(command, sizeof command,
             "rm -f '%s' && PATH=\"$PATH:/usr/sbin:/sbin\" mkfs.fat -C -F %d -s %d '%s' 100000 >/dev/null && "
             "cd '%s' && export MTOOLS_SKIP_CHECK=1 && mmd -i '%s' ::%s && mcopy -i '%s' -- * ::%s >/dev/null && "
             "echo root > ROOT.TXT && mcopy -i '%s' ROOT.TXT :: && rm ROOT.TXT",
             image, fatBits, fatBits == 32 ? 1 : 4, image, names, image, directory, image, directory, image);
    if (system(command) != 0) {
        fprintf(stderr, "bench: %s: mkfs.fat or mcopy failed\n", image);
        return -1;
    }
    int marker = open(done, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (marker < 0)
        return Failed(done, "open");
    close(marker);
    return 0;
}
