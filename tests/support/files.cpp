/*
 * Builds, reads back and compares host files for tests. Helpers that set something up throw a
 * runtime_error through Fail, which takes its reason from errno, while the queries answer with
 * false, nothing or an empty list; SetDosAttributes also answers false, so a test can go on
 * without extended attributes. TreeSnapshot hands the walk to Snapshot, which calls itself for
 * subdirectories and uses Entries and ReadFile on the way. The text that SetDosAttributes stores
 * is what DosAttributeText and Snapshot read.
 */
#include "support/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testfiles {

namespace {
// Reads errno, so call it directly after the call that failed, before anything else can change it.
[[noreturn]] void Fail(const std::string& what) {
    throw std::runtime_error(what + ": " + strerror(errno));
}
} // namespace

ScratchDirectory::ScratchDirectory() {
    // /tmp is often a tmpfs without user.* extended attributes; /var/tmp usually keeps them.
    const char* base = getenv("TMPDIR");
    // An empty TMPDIR counts as unset. The name must end in six X, which mkdtemp overwrites in
    // place with the name it made.
    std::string pattern = std::string(base && *base ? base : "/var/tmp") + "/dosdiensten-XXXXXX";
    if (!mkdtemp(pattern.data()))
        Fail("mkdtemp " + pattern);
    path_ = pattern;
}

// The iterator enters a directory on its next step, after the loop body, so the new mode comes in
// time for one that could not be listed.
ScratchDirectory::~ScratchDirectory() {
    std::error_code ignored;
    // A test may leave a directory without write permission behind.
    for (auto& entry : std::filesystem::recursive_directory_iterator(path_, ignored))
        if (entry.is_directory(ignored))
            chmod(entry.path().c_str(), 0755);
    std::filesystem::remove_all(path_, ignored);
}

void WriteFile(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    // One check covers a failed open too: the stream is then already in error and the write does
    // nothing.
    if (!out)
        Fail("write " + path);
}

void WriteFileOfSize(const std::string& path, size_t size) {
    std::string content(size, '\0');
    // Steps of 7 give A, H, O, V, C; i / 251 moves the pattern on by one letter every 251 bytes,
    // so byte 251 is Q where P would have come. Blocks read from the wrong offset therefore tend
    // to differ. The pattern comes round after 251 * 26 = 6526 bytes.
    for (size_t i = 0; i < size; ++i)
        content[i] = static_cast<char>('A' + (i * 7 + i / 251) % 26);
    WriteFile(path, content);
}

// Nothing means the file could not be opened; an empty file gives an empty string.
std::optional<std::string> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

void MakeDirectory(const std::string& path) {
    if (mkdir(path.c_str(), 0755) != 0)
        Fail("mkdir " + path);
}

// lstat looks at the link itself, so a link whose target is gone still exists.
bool Exists(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

// A link to a directory is not a directory here.
bool IsDirectory(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// A directory that cannot be opened gives an empty list, where EntriesInDirectoryOrder throws.
std::vector<std::string> Entries(const std::string& directory) {
    std::vector<std::string> names;
    std::error_code ignored;
    for (auto& entry : std::filesystem::directory_iterator(directory, ignored))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> EntriesInDirectoryOrder(const std::string& directory) {
    std::vector<std::string> names;
    DIR* stream = opendir(directory.c_str());
    if (!stream)
        Fail("opendir " + directory);
    while (struct dirent* entry = readdir(stream)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    closedir(stream);
    return names;
}

void MakeSparseFile(const std::string& path, off_t size) {
    // ftruncate lengthens the emptied file without writing to it, which leaves a hole.
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || ftruncate(fd, size) != 0)
        Fail("sparse file " + path);
    close(fd);
}

void SetLocalModificationTime(const std::string& path, int year, int month, int day, int hour, int minute,
                              int second) {
    struct tm local {};
    // struct tm counts years from 1900 and months from 0: March 2024 is 124 and 2.
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    // -1 lets mktime find out whether summer time applied at that date.
    local.tm_isdst = -1;
    struct timespec times[2];
    times[0].tv_sec = 0;
    // Leaves the access time as it is; tv_sec is then ignored.
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = mktime(&local);
    times[1].tv_nsec = 0;
    if (utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0)
        Fail("utimensat " + path);
}

bool SetDosAttributes(const std::string& path, unsigned attributes) {
    char text[16];
    // At most "0x", eight digits and the null, 11 bytes. The length leaves out the null, so 0x21
    // is stored as the four bytes "0x21".
    int length = snprintf(text, sizeof text, "0x%x", attributes);
    return setxattr(path.c_str(), "user.DOSATTRIB", text, static_cast<size_t>(length), 0) == 0;
}

std::optional<std::string> DosAttributeText(const std::string& path) {
    char value[256];
    ssize_t length = getxattr(path.c_str(), "user.DOSATTRIB", value, sizeof value);
    if (length < 0)
        return std::nullopt;
    return std::string(value, static_cast<size_t>(length));
}

namespace {

// path is where the entry lies, shown its name from "." down, which keeps the scratch directory's
// random name out of the lines.
void Snapshot(const std::string& path, const std::string& shown, std::vector<std::string>& lines) {
    struct stat info;
    if (lstat(path.c_str(), &info) != 0)
        Fail("lstat " + path);
    std::ostringstream line;
    // st_mode holds the type bits as well, so a plain file shows as 100644. Access times are left
    // out because taking a snapshot can change them.
    line << shown << " mode " << std::oct << info.st_mode << std::dec << " size " << info.st_size << " mtime "
         << info.st_mtim.tv_sec << "." << info.st_mtim.tv_nsec << " ctime " << info.st_ctim.tv_sec << "."
         << info.st_ctim.tv_nsec;
    char value[256];
    ssize_t length = lgetxattr(path.c_str(), "user.DOSATTRIB", value, sizeof value);
    if (length >= 0)
        line << " DOSATTRIB " << std::string(value, static_cast<size_t>(length));
    if (S_ISLNK(info.st_mode)) {
        char target[4096];
        ssize_t size = readlink(path.c_str(), target, sizeof target);
        // readlink adds no null, so its result bounds the text; a failure gives an empty target.
        line << " -> " << std::string(target, size > 0 ? static_cast<size_t>(size) : 0);
    } else if (S_ISREG(info.st_mode)) {
        line << " content " << ReadFile(path).value_or("<unreadable>");
    }
    lines.push_back(line.str());
    // lstat reports a link as a link, so the walk does not pass through one and cannot run in a
    // circle.
    if (S_ISDIR(info.st_mode))
        for (const std::string& name : Entries(path))
            Snapshot(path + "/" + name, shown + "/" + name, lines);
}

} // namespace

std::vector<std::string> TreeSnapshot(const std::string& directory) {
    std::vector<std::string> lines;
    Snapshot(directory, ".", lines);
    std::sort(lines.begin(), lines.end());
    return lines;
}

ShellOutput RunShellCommand(const std::string& command) {
    const std::string full = "export MTOOLS_SKIP_CHECK=1 PATH=\"$PATH:/usr/sbin:/sbin\"; " + command + " 2>&1";
    FILE* pipe = popen(full.c_str(), "r");
    if (pipe == nullptr)
        return {"", -1};
    std::string text;
    char buffer[4096];
    size_t got;
    // Reads to the end before pclose waits, since a command facing a full pipe would not finish.
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        text.append(buffer, got);
    const int status = pclose(pipe);
    // A command ended by a signal has no exit code and gives -1.
    return {text, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

} // namespace testfiles
