// Path resolution on a real directory tree. The input is lines: a path to change directory to (3Bh;
// empty for none), a path to resolve, and then host names made in C:\NEW before both (a name ending
// in "/" is a directory). Whatever the paths say, what they resolve to stays inside its drive's
// directory, and every entry made is found again under the DOS name a listing gives it.

#include <errno.h>
#include <fcntl.h>
#include <ftw.h>
#include <limits.h>
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#include "dosdiensten/host/drives.h"
#include "dosdiensten/host/host_names.h"
#include "dosdiensten/host/host_path.h"
#include "dosdiensten/msdos.h"
#include "dosdiensten/search.h"
#include "fuzz_check.h"
#include "fuzz_text.h"

namespace {

constexpr uint8_t kDriveC = 2, kDriveD = 3, kDriveE = 4; // 0 = A:

std::string base; // holds c/ (drive C:), d/ (drive D:) and outside/, which no path may reach

void Make(const std::string& path, bool directory) {
    if (directory) {
        mkdir(path.c_str(), 0755);
    } else {
        int fd = open(path.c_str(), O_CREAT | O_WRONLY, 0644);
        if (fd >= 0)
            close(fd);
    }
}

void RemoveTree(const std::string& path) {
    nftw(
        path.c_str(), [](const char* entry, const struct stat*, int, struct FTW*) { return remove(entry); },
        16, FTW_DEPTH | FTW_PHYS);
}

void EmptyDirectory(const std::string& path) {
    RemoveTree(path);
    mkdir(path.c_str(), 0755);
}

// Symbolic links inside the drive, to its own entries and out of it, belong in this fixture once
// resolution refuses every link that leads outside its drive. Until then a run with
// DOSDIENSTEN_FUZZ_LINKS=1 plants them, and shows the paths that escape through them.
void PlantLinks(const std::string& c) {
    symlink((base + "/outside/BESTAND.DAT").c_str(), (c + "/LINK.TXT").c_str());
    symlink((base + "/outside").c_str(), (c + "/OUT").c_str());
    symlink("../../outside", (c + "/SUB/UIT").c_str());
    symlink("nergens", (c + "/DANGLING.DAT").c_str());
    symlink("README.TXT", (c + "/BINNEN.TXT").c_str());
    symlink("SUB", (c + "/SUBLINK").c_str());
}

void MakeFixture() {
    const char* tmp = getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr ? tmp : "/var/tmp") + "/dosdiensten-fuzz-XXXXXX";
    FUZZ_CHECK(mkdtemp(pattern.data()) != nullptr, "no scratch directory %s", pattern.c_str());
    base = pattern;
    const std::string c = base + "/c";
    for (const char* directory : {"/c", "/c/SUB", "/c/SUB/DEEP", "/c/Test ", "/c/sub lang", "/c/NEW", "/d",
                                  "/outside", "/outside/SUB"})
        Make(base + directory, true);
    for (const char* file :
         {"/c/README.TXT", "/c/Lange naam.tekst", "/c/\xC3\x84\xC3\x96\xC3\x9C.DAT", "/c/abc", "/c/ABC",
          "/c/.verborgen", "/c/SUB/DEEP/X.DAT", "/d/D.TXT", "/outside/BESTAND.DAT"})
        Make(base + file, false);
    if (getenv("DOSDIENSTEN_FUZZ_LINKS") != nullptr)
        PlantLinks(c);
    host::MapDrive(kDriveC, c.c_str());
    host::MapDrive(kDriveD, (base + "/d").c_str());
    host::MapDrive(kDriveE, (base + "/missing").c_str()); // a drive that is not ready
    atexit([] { RemoveTree(base); });
}

std::string RealPath(const std::string& path) {
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) != nullptr ? resolved : "";
}

bool Inside(const std::string& path, const std::string& root) {
    return path == root || (path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
                            (root.back() == '/' || path[root.size()] == '/'));
}

// A host path on a drive: below the drive's directory as a string, with no empty, "." or ".."
// component, and the entry it names, or its deepest existing directory, really there too.
void CheckConfined(const std::string& hostPath, uint8_t drive, const char* what) {
    const char* hostRoot = nullptr;
    FUZZ_CHECK(host::DriveRoot(drive, hostRoot) == 0, "%s on a drive %u that is not there", what, drive);
    const std::string root = hostRoot;
    FUZZ_CHECK(Inside(hostPath, root), "%s %s is outside %s", what, Printable(hostPath).c_str(),
               root.c_str());
    const std::string below = hostPath.substr(root.size());
    for (size_t start = 1; start <= below.size();) {
        size_t end = below.find('/', start);
        if (end == std::string::npos)
            end = below.size();
        const std::string component = below.substr(start, end - start);
        FUZZ_CHECK(!component.empty() && component != "." && component != "..", "%s %s", what,
                   Printable(hostPath).c_str());
        start = end + 1;
    }
    std::string existing = hostPath;
    struct stat status;
    while (lstat(existing.c_str(), &status) != 0)
        existing.erase(existing.rfind('/'));
    const std::string real = RealPath(existing);
    FUZZ_CHECK(Inside(real, RealPath(root)), "%s %s reaches %s, outside %s", what,
               Printable(hostPath).c_str(), real.c_str(), root.c_str());
}

void CheckCurrentDirectories() {
    for (uint8_t drive : {kDriveC, kDriveD}) {
        const std::string below = host::CurrentDirectoryHost(drive);
        const char* hostRoot = nullptr;
        if (host::DriveRoot(drive, hostRoot) != 0)
            continue;
        CheckConfined(host::JoinHostPath(hostRoot, below), drive, "the current directory");
        FUZZ_CHECK(strlen(host::CurrentDirectoryDos(drive)) <= 63, "the current directory %s",
                   Printable(std::string(host::CurrentDirectoryDos(drive))).c_str());
    }
}

void CheckResolved(const std::string& dosPath) {
    host::ResolvedPath resolved;
    if (host::ResolvePath(dosPath.c_str(), resolved) != 0)
        return;
    const std::string hostPath = resolved.hostPath;
    CheckConfined(hostPath, resolved.drive, Printable(dosPath).c_str());
    struct stat status;
    const bool there = lstat(hostPath.c_str(), &status) == 0;
    FUZZ_CHECK(there == resolved.exists, "%s resolves to %s, which %s", Printable(dosPath).c_str(),
               Printable(hostPath).c_str(), there ? "is there" : "is not there");
}

// Each entry made in C:\NEW: found by its DOS name, and listed by a search under that name, once.
void CheckEntriesFound(const std::string& newDirectory, const std::vector<std::string>& made) {
    std::vector<host::NamedEntry> listed;
    FUZZ_CHECK(host::ReadDirectoryNames(newDirectory, listed) == 0, "C:\\NEW cannot be listed");
    std::multiset<std::string> expected = {".", ".."}; // a directory below the root has both
    for (const host::NamedEntry& entry : listed) {
        char text[13];
        const std::string dosName(text, host::DosNameText(entry.dosName, text));
        expected.insert(dosName);
        host::ResolvedPath resolved{};
        const std::string dosPath = "C:\\NEW\\" + dosName;
        FUZZ_CHECK(host::ResolvePath(dosPath.c_str(), resolved) == 0 && resolved.exists &&
                       resolved.hostPath == host::JoinHostPath(newDirectory, entry.hostName),
                   "%s, named %s, resolves to %s", Printable(entry.hostName).c_str(),
                   Printable(dosName).c_str(), resolved.hostPath);
    }
    FUZZ_CHECK(listed.size() == made.size(), "%zu entries made, %zu listed", made.size(), listed.size());
    std::multiset<std::string> found;
    SearchRecord record{};
    for (FindFirst("C:\\NEW\\*.*", Hidden | SystemFile | Directory, record); LastDosError == 0;
         FindNextEntry(record))
        found.insert(std::string(reinterpret_cast<const char*>(record.Name.characters), record.Name.length));
    FUZZ_CHECK(LastDosError == 18, "the search ended with %u", LastDosError);
    FUZZ_CHECK(found == expected, "the search lists %zu names, the listing %zu", found.size(),
               expected.size());
}

std::vector<std::string> Lines(const uint8_t* data, size_t size) {
    std::vector<std::string> lines(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == '\n')
            lines.emplace_back();
        else
            lines.back() += static_cast<char>(data[i]);
    }
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (base.empty())
        MakeFixture();
    std::vector<std::string> lines = Lines(data, size);
    lines.resize(lines.size() < 2 ? 2 : lines.size());

    const char* hostRoot = nullptr;
    FUZZ_CHECK(host::DriveRoot(kDriveC, hostRoot) == 0, "drive C: is gone");
    const std::string newDirectory = host::JoinHostPath(hostRoot, "NEW");
    EmptyDirectory(newDirectory);
    std::vector<std::string> made;
    for (size_t i = 2; i < lines.size() && made.size() < 12; ++i) {
        std::string name = lines[i];
        const bool directory = !name.empty() && name.back() == '/';
        if (directory)
            name.pop_back();
        if (name.empty() || name == "." || name == ".." || name.size() > NAME_MAX ||
            name.find_first_of(std::string("/\0", 2)) != std::string::npos)
            continue;
        const std::string path = host::JoinHostPath(newDirectory, name);
        struct stat status;
        if (lstat(path.c_str(), &status) == 0)
            continue;
        Make(path, directory);
        made.push_back(name);
    }

    host::SetCurrentDriveNumber(kDriveC);
    host::SetCurrentDirectory(kDriveC, "", "");
    host::SetCurrentDirectory(kDriveD, "", "");
    // A path holds no NUL: what follows one is no part of it.
    if (!lines[0].empty() && msdos::ChangeDirectory(lines[0].c_str()).Ok())
        CheckCurrentDirectories();
    CheckResolved(lines[1]);
    CheckEntriesFound(newDirectory, made);
    return 0;
}
