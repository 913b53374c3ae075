// Path resolution on a real directory tree with symbolic links in it. The input is lines: a path to
// change directory to (3Bh; empty for none), a path to resolve, and then entries made in C:\NEW
// before both: a host name, a directory when it ends in "/", or a link "NAME -> TARGET" (a TARGET
// that begins with "@" begins at the fixture's base directory, which holds the drives and the
// outside). Whatever the paths and links say, what a path resolves to, the open directories and the
// entries they lead to, lies inside its drive's directory, found there by the host's own following
// of the links; and every entry made is found again under the DOS name a listing gives it.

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

#include "dosdiensten/host/disk/drives.h"
#include "dosdiensten/host/disk/for_tests.h"
#include "dosdiensten/host/disk/host_names.h"
#include "dosdiensten/host/disk/host_path.h"
#include "dosdiensten/host/disk/path_walk.h"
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

// Links of every kind the drives may hold: inside the drive to a file and a directory, relative,
// absolute and in a chain, a link as a middle component; out of it to a file and a directory,
// absolute, through "..", into the other drive and back in; dangling and looping.
void PlantLinks(const std::string& c, const std::string& d) {
    const std::pair<std::string, std::string> links[] = {
        {c + "/BINNEN.TXT", "README.TXT"},
        {c + "/SUBLINK", "SUB"},
        {c + "/ABSOLUUT", c + "/SUB/DEEP"},
        {c + "/KETEN", "SUBLINK/DEEP/../../BINNEN.TXT"},
        {c + "/SUB/OMHOOG", "../SUB/DEEP"},
        {c + "/LINK.TXT", base + "/outside/BESTAND.DAT"},
        {c + "/OUT", base + "/outside"},
        {c + "/SUB/UIT", "../../outside"},
        {c + "/TERUG.TXT", "../c/README.TXT"},
        {c + "/NAARD", "../d"},
        {c + "/HOSTROOT", "/"},
        {c + "/DANGLING.DAT", "nergens"},
        {c + "/LUS", "LUS"},
        {d + "/NAARC.TXT", "../c/README.TXT"},
    };
    for (const auto& [link, target] : links)
        FUZZ_CHECK(symlink(target.c_str(), link.c_str()) == 0, "the link %s cannot be made", link.c_str());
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
    PlantLinks(c, base + "/d");
    host::MapDrive(kDriveC, c.c_str());
    host::MapDrive(kDriveD, (base + "/d").c_str());
    host::MapDrive(kDriveE, (base + "/missing").c_str()); // a drive that is not ready
    atexit([] { RemoveTree(base); });
}

std::string RealPath(const std::string& path) {
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) != nullptr ? resolved : "";
}

// Where the host has an open directory: its own idea of the directory's path.
std::string PathOf(const host::HostFd& fd) {
    char path[PATH_MAX];
    const ssize_t length = readlink(("/proc/self/fd/" + std::to_string(fd.Get())).c_str(), path, sizeof path);
    return length > 0 ? std::string(path, static_cast<size_t>(length)) : "";
}

bool Inside(const std::string& path, const std::string& root) {
    return path == root || (path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
                            (root.back() == '/' || path[root.size()] == '/'));
}

// A path below a root with no empty, "." or ".." component.
bool Plain(const std::string& below) {
    for (size_t start = below.empty() || below[0] != '/' ? 0 : 1; start <= below.size();) {
        size_t end = below.find('/', start);
        if (end == std::string::npos)
            end = below.size();
        const std::string component = below.substr(start, end - start);
        if ((component.empty() && !below.empty()) || component == "." || component == "..")
            return false;
        start = end + 1;
    }
    return true;
}

std::string RealRoot(uint8_t drive) {
    msdos::Result<const char*> root = host::DriveRoot(drive);
    FUZZ_CHECK(root.Ok(), "a drive %u that is not there", drive);
    return RealPath(root.Value());
}

// An open directory of a drive: the host finds it where its host names below the root say, and
// that is inside the drive's directory.
void CheckDirectory(const host::OpenDirectory& directory, uint8_t drive, const char* what) {
    const std::string root = RealRoot(drive);
    const std::string path = PathOf(directory.fd);
    FUZZ_CHECK(Plain(directory.below) && path == host::JoinHostPath(root, directory.below),
               "%s: the directory %s is %s, drive root %s", what, Printable(directory.below).c_str(),
               Printable(path).c_str(), root.c_str());
}

void CheckCurrentDirectories() {
    for (uint8_t drive : {kDriveC, kDriveD}) {
        const std::string below = host::CurrentDirectoryHost(drive);
        FUZZ_CHECK(Plain(below) && strlen(host::CurrentDirectoryDos(drive)) <= 63, "the current directory %s",
                   Printable(std::string(host::CurrentDirectoryDos(drive))).c_str());
        msdos::Result<host::OpenDirectory> opened = host::OpenBelowRoot(drive, below);
        FUZZ_CHECK(opened.Ok(), "the current directory %s cannot be opened: %u", Printable(below).c_str(),
                   opened.Error());
        CheckDirectory(opened.Value(), drive, "the current directory");
        // The host, following the same names with every link in them, comes to the same directory.
        const std::string followed = RealPath(host::JoinHostPath(RealRoot(drive), below));
        FUZZ_CHECK(followed == PathOf(opened.Value().fd), "the current directory %s is %s, the host's %s",
                   Printable(below).c_str(), PathOf(opened.Value().fd).c_str(), followed.c_str());
    }
}

void CheckResolved(const std::string& dosPath) {
    msdos::Result<host::ResolvedPath> result = host::ResolvePath(dosPath.c_str());
    if (!result.Ok())
        return;
    const host::ResolvedPath& resolved = result.Value();
    const std::string what = Printable(dosPath);
    const std::string root = RealRoot(resolved.drive);
    FUZZ_CHECK(Inside(resolved.hostPath, host::DriveRoot(resolved.drive).Value()) &&
                   Plain(resolved.hostPath.substr(strlen(host::DriveRoot(resolved.drive).Value()))),
               "%s is shown as %s", what.c_str(), Printable(resolved.hostPath).c_str());
    CheckDirectory(resolved.parent, resolved.drive, what.c_str());

    // The name DOS named, as the host sees it in its directory without following it.
    struct stat named;
    const bool there = resolved.isRoot || fstatat(resolved.parent.fd.Get(), resolved.name.c_str(), &named,
                                                  AT_SYMLINK_NOFOLLOW) == 0;
    FUZZ_CHECK(there == resolved.exists && (resolved.isRoot || Plain(resolved.name)) &&
                   resolved.name.find('/') == std::string::npos,
               "%s resolves to %s, which %s", what.c_str(), Printable(resolved.name).c_str(),
               there ? "is there" : "is not there");
    const host::EntryLook& entry = resolved.entry;
    switch (entry.kind) {
    case host::EntryKind::Missing:
        FUZZ_CHECK(!there, "%s is there but missing", what.c_str());
        return;
    case host::EntryKind::Blocked:
        FUZZ_CHECK(there && S_ISLNK(named.st_mode), "%s is blocked but no link", what.c_str());
        return;
    case host::EntryKind::File:
    case host::EntryKind::Directory:
        break;
    }
    // The entry reached: in a directory of the drive, no link itself, the entry that the host reaches
    // by following the name.
    CheckDirectory(entry.directory, resolved.drive, what.c_str());
    struct stat reached;
    const bool reachable = entry.name.empty() ? fstat(entry.directory.fd.Get(), &reached) == 0
                                              : fstatat(entry.directory.fd.Get(), entry.name.c_str(),
                                                        &reached, AT_SYMLINK_NOFOLLOW) == 0;
    FUZZ_CHECK(reachable && !S_ISLNK(reached.st_mode) && reached.st_dev == entry.status.st_dev &&
                   reached.st_ino == entry.status.st_ino &&
                   S_ISDIR(reached.st_mode) == (entry.kind == host::EntryKind::Directory),
               "%s leads to %s in %s, which is not what it found", what.c_str(),
               Printable(entry.name).c_str(), PathOf(entry.directory.fd).c_str());
    const std::string reachedPath = host::JoinHostPath(PathOf(entry.directory.fd), entry.name);
    if (resolved.isRoot) {
        FUZZ_CHECK(reachedPath == root, "%s, the root, leads to %s", what.c_str(), reachedPath.c_str());
        return;
    }
    FUZZ_CHECK(entry.throughLink == S_ISLNK(named.st_mode), "%s %s a link", what.c_str(),
               entry.throughLink ? "is followed as" : "is not followed, but is");
    const std::string followed = RealPath(host::JoinHostPath(PathOf(resolved.parent.fd), resolved.name));
    FUZZ_CHECK(followed == reachedPath && Inside(reachedPath, root), "%s leads to %s, the host to %s",
               what.c_str(), Printable(reachedPath).c_str(), Printable(followed).c_str());
}

// Each entry made in C:\NEW: found by its DOS name, each way a name is looked up, and listed by a
// search under that name, once; but a blocked link is listed by no search.
void CheckEntriesFound(const std::string& newDirectory, size_t made) {
    const int fd = open(newDirectory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    FUZZ_CHECK(fd >= 0, "C:\\NEW cannot be opened");
    msdos::Result<host::NameListing> listed = host::ReadDirectoryNames(fd);
    FUZZ_CHECK(listed.Ok(), "C:\\NEW cannot be listed: %u", listed.Error());
    const host::NameListing& names = listed.Value();
    std::multiset<std::string> expected = {".", ".."}; // a directory below the root has both
    for (size_t index = 0; index < names.Count(); ++index) {
        const std::string hostName = names.HostName(index);
        char text[13];
        const std::string dosName(text, msdos::DosNameText(names.Name(index), text));
        for (host::LookupBy by :
             {host::LookupBy::Cheapest, host::LookupBy::Spellings, host::LookupBy::Reading}) {
            msdos::Result<std::string> found = host::FindHostEntry(fd, names.Name(index), by);
            FUZZ_CHECK(found.Ok() && found.Value() == hostName, "%s, named %s, is looked up (%d) as %s",
                       Printable(hostName).c_str(), Printable(dosName).c_str(), static_cast<int>(by),
                       Printable(found.Value()).c_str());
        }
        const std::string dosPath = "C:\\NEW\\" + dosName;
        msdos::Result<host::ResolvedPath> resolved = host::ResolvePath(dosPath.c_str());
        FUZZ_CHECK(resolved.Ok() && resolved.Value().exists && resolved.Value().name == hostName &&
                       resolved.Value().hostPath == host::JoinHostPath(newDirectory, hostName),
                   "%s, named %s, resolves to %s", Printable(hostName).c_str(), Printable(dosName).c_str(),
                   Printable(resolved.Value().hostPath).c_str());
        if (resolved.Value().entry.kind != host::EntryKind::Blocked)
            expected.insert(dosName);
    }
    close(fd);
    FUZZ_CHECK(names.Count() == made, "%zu entries made, %zu listed", made, names.Count());
    std::multiset<std::string> found;
    SearchRecord record{};
    for (FindFirst("C:\\NEW\\*.*", Hidden | SystemFile | Directory, record); LastDosError == 0;
         FindNextEntry(record))
        found.insert(std::string(reinterpret_cast<const char*>(record.Name.characters), record.Name.length));
    FUZZ_CHECK(LastDosError == 18, "the search ended with %u", LastDosError);
    FUZZ_CHECK(found == expected, "the search lists %zu names, the listing %zu that are no blocked link",
               found.size(), expected.size());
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

    msdos::Result<const char*> hostRoot = host::DriveRoot(kDriveC);
    FUZZ_CHECK(hostRoot.Ok(), "drive C: is gone");
    const std::string newDirectory = host::JoinHostPath(hostRoot.Value(), "NEW");
    EmptyDirectory(newDirectory);
    size_t made = 0;
    for (size_t i = 2; i < lines.size() && made < 12; ++i) {
        std::string name = lines[i], target;
        const size_t arrow = name.find(" -> ");
        if (arrow != std::string::npos) {
            target = name.substr(arrow + 4);
            name.erase(arrow);
            if (!target.empty() && target[0] == '@')
                target.replace(0, 1, base);
        }
        const bool directory = arrow == std::string::npos && !name.empty() && name.back() == '/';
        if (directory)
            name.pop_back();
        if (name.empty() || name == "." || name == ".." || name.size() > NAME_MAX ||
            name.find_first_of(std::string("/\0", 2)) != std::string::npos || target.size() >= PATH_MAX ||
            target.find('\0') != std::string::npos)
            continue;
        const std::string path = host::JoinHostPath(newDirectory, name);
        struct stat status;
        if (lstat(path.c_str(), &status) == 0)
            continue;
        if (arrow != std::string::npos) {
            if (target.empty() || symlink(target.c_str(), path.c_str()) != 0)
                continue;
        } else {
            Make(path, directory);
        }
        ++made;
    }

    host::SetCurrentDriveNumber(kDriveC);
    host::SetCurrentDirectory(kDriveC, "", "", host::OpenDirectory{});
    host::SetCurrentDirectory(kDriveD, "", "", host::OpenDirectory{});
    // A path holds no NUL: what follows one is no part of it.
    if (!lines[0].empty() && msdos::ChangeDirectory(lines[0].c_str()).Ok())
        CheckCurrentDirectories();
    CheckResolved(lines[1]);
    CheckEntriesFound(newDirectory, made);
    return 0;
}
