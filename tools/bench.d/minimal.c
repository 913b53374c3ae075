// The floor of a listing on this machine: the current directory's ordinary files as dirlijst shows
// them, one line each, with no more system calls than the job needs. Per entry one statx relative to
// the open directory and one getxattr of user.DOSATTRIB by the entry's name; every line goes into one
// buffer, written to standard output with one write() at the end.
#define _GNU_SOURCE
#include <ctype.h>
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>

enum { kHidden = 0x02, kSystem = 0x04, kDirectory = 0x10 };

// The DOS name's shape: a valid 8.3 name in capitals stands for itself, any other gets a stem~1.ext
// alias (tail numbers are not made unique: the line's length is what counts here).
static int DosName(const char* host, char* out) {
    const char* dot = strrchr(host, '.');
    size_t baseLength = dot ? (size_t)(dot - host) : strlen(host);
    size_t extensionLength = dot ? strlen(dot + 1) : 0;
    int valid = baseLength >= 1 && baseLength <= 8 && extensionLength <= 3 && (!dot || dot[1]);
    for (const char* c = host; valid && *c; ++c)
        valid = c == dot || isalnum((unsigned char)*c) || strchr("!#$%&'()-@^_{}~`", *c);
    int length = 0;
    if (valid) {
        for (const char* c = host; *c; ++c)
            out[length++] = (char)toupper((unsigned char)*c);
        return length;
    }
    for (const char* c = host; c < host + baseLength && length < 6; ++c)
        if (*c != ' ' && *c != '.')
            out[length++] = isalnum((unsigned char)*c) ? (char)toupper((unsigned char)*c) : '_';
    out[length++] = '~';
    out[length++] = '1';
    if (dot && dot[1]) {
        out[length++] = '.';
        for (const char* c = dot + 1; *c && c < dot + 4; ++c)
            out[length++] = isalnum((unsigned char)*c) ? (char)toupper((unsigned char)*c) : '_';
    }
    return length;
}

// user.DOSATTRIB's text "0x..", else the bits the host's type and name stand for.
static unsigned Attributes(const char* name, const struct statx* status) {
    char value[32];
    ssize_t length = getxattr(name, "user.DOSATTRIB", value, sizeof value - 1);
    if (length > 2 && value[0] == '0' && (value[1] == 'x' || value[1] == 'X')) {
        value[length] = 0;
        return (unsigned)strtoul(value + 2, NULL, 16);
    }
    unsigned bits = S_ISDIR(status->stx_mode) ? kDirectory : 0;
    return name[0] == '.' ? bits | kHidden : bits;
}

int main(void) {
    DIR* directory = opendir(".");
    if (!directory) {
        perror("minimal: .");
        return 1;
    }
    size_t room = 1 << 20, used = 0;
    char* buffer = malloc(room);
    struct dirent* entry;
    while ((entry = readdir(directory))) {
        if (entry->d_name[0] == '.' && (!entry->d_name[1] || !strcmp(entry->d_name, "..")))
            continue;
        struct statx status;
        if (statx(dirfd(directory), entry->d_name, AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_SIZE | STATX_MTIME,
                  &status) != 0)
            continue;
        if (Attributes(entry->d_name, &status) & (kHidden | kSystem | kDirectory))
            continue;
        if (room - used < 128) {
            room *= 2;
            buffer = realloc(buffer, room);
        }
        char name[64];
        int nameLength = DosName(entry->d_name, name);
        name[nameLength] = 0;
        time_t seconds = (time_t)status.stx_mtime.tv_sec;
        struct tm local;
        localtime_r(&seconds, &local);
        if (local.tm_year < 80)
            local = (struct tm){.tm_mday = 1, .tm_year = 80};
        unsigned long long size = status.stx_size > 2147483647 ? 2147483647 : status.stx_size;
        used += (size_t)sprintf(buffer + used, "%-12s   %10llu  %02d-%02d-%-4d  %02d:%02d:%02d\n", name, size,
                                local.tm_mday, local.tm_mon + 1, local.tm_year + 1900, local.tm_hour,
                                local.tm_min, local.tm_sec & ~1);
    }
    for (size_t done = 0; done < used;) {
        ssize_t written = write(STDOUT_FILENO, buffer + done, used - done);
        if (written <= 0)
            return 1;
        done += (size_t)written;
    }
    return 0;
}
