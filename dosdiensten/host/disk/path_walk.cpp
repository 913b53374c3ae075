// DOS paths walked on the host against the drive's open directory: drive letter, backslashes, 8.3
// names matched without regard to case, links followed only while they stay on the drive.
#include "dosdiensten/host/disk/path_walk.h"
#include "dosdiensten/host/trace/system_calls.h"
#include "dosdiensten/host/trace/trace.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <utility>
#include <vector>

#include "dosdiensten/disk_rules/dos_names.h"
#include "dosdiensten/dos_numbers.h"
#include "dosdiensten/host/disk/dos_error.h"
#include "dosdiensten/host/disk/drives.h"
#include "dosdiensten/host/disk/host_names.h"

namespace host {

namespace {

constexpr int kMostLinks = 40;
constexpr int kDirectoryFlags = O_PATH | O_DIRECTORY | O_NOFOLLOW;
uint16_t HostError(int error) {
    return DosErrorFromHost(error, Missing::Path);
}

std::string JoinBelow(const std::string& below, const std::string& name) {
    return below.empty() ? name : below + "/" + name;
}

void PopComponent(std::string& path, char separator) {
    size_t at = path.rfind(separator);
    path.erase(at == std::string::npos ? 0 : at);
}

std::string LastComponent(const std::string& path) {
    size_t at = path.rfind('/');
    return at == std::string::npos ? path : path.substr(at + 1);
}

// The components of a path between its slashes, empty ones dropped.
std::vector<std::string> Components(const std::string& path) {
    std::vector<std::string> parts;
    size_t at = 0;
    while (at <= path.size()) {
        size_t slash = path.find('/', at);
        if (slash == std::string::npos)
            slash = path.size();
        if (slash > at)
            parts.push_back(path.substr(at, slash - at));
        at = slash + 1;
    }
    return parts;
}

msdos::Result<OpenDirectory> Copy(const OpenDirectory& directory) {
    OpenDirectory copy{directory.fd.Duplicate(), directory.below};
    if (!copy.fd.Valid())
        return msdos::Failure{HostError(errno)};
    return copy;
}

msdos::Result<OpenDirectory> OpenRoot(uint8_t drive) {
    msdos::Result<int> root = DriveRootDirectory(drive);
    if (!root.Ok())
        return root.PassOn();
    OpenDirectory directory{Duplicate(root.Value()), ""};
    if (!directory.fd.Valid())
        return msdos::Failure{HostError(errno)};
    return directory;
}

// A directory below the root by its real names (no link among them), opened from the root.
msdos::Result<OpenDirectory> OpenReal(uint8_t drive, const std::string& below) {
    msdos::Result<OpenDirectory> directory = OpenRoot(drive);
    if (!directory.Ok())
        return directory;
    for (const std::string& name : Components(below)) {
        HostFd next = OpenAt(directory.Value().fd.Get(), name.c_str(), kDirectoryFlags);
        if (!next.Valid())
            return msdos::Failure{HostError(errno)};
        directory.Value().fd = std::move(next);
    }
    directory.Value().below = below;
    return directory;
}

// The remainder of an absolute link target below the drive's root; false when it lies elsewhere.
bool BelowDriveRoot(uint8_t drive, const std::string& target, std::string& remainder) {
    msdos::Result<const char*> root = DriveRoot(drive);
    if (!root.Ok())
        return false;
    std::vector<std::string> rootParts = Components(root.Value());
    std::vector<std::string> targetParts = Components(target);
    if (targetParts.size() < rootParts.size())
        return false;
    for (size_t i = 0; i < rootParts.size(); ++i)
        if (targetParts[i] != rootParts[i])
            return false;
    remainder.clear();
    for (size_t i = rootParts.size(); i < targetParts.size(); ++i)
        remainder = JoinBelow(remainder, targetParts[i]);
    return true;
}

msdos::Result<EntryLook> Blocked() {
    trace::Because("a link that leads outside the drive, dangles or loops: never followed");
    EntryLook look;
    look.kind = EntryKind::Blocked;
    look.throughLink = true;
    return look;
}

// The entry of a directory that a link's target ends on as a whole ("..", ".", the root's path).
msdos::Result<EntryLook> EntryOfDirectory(uint8_t drive, OpenDirectory directory) {
    EntryLook look;
    look.kind = EntryKind::Directory;
    look.throughLink = true;
    if (directory.below.empty()) {
        if (host::sys::Fstat(directory.fd.Get(), &look.status) != 0)
            return msdos::Failure{HostError(errno)};
        look.directory = std::move(directory);
        return look;
    }
    std::string parent = directory.below;
    PopComponent(parent, '/');
    msdos::Result<OpenDirectory> holder = OpenReal(drive, parent);
    if (!holder.Ok())
        return holder.PassOn();
    look.name = LastComponent(directory.below);
    if (host::sys::Fstatat(holder.Value().fd.Get(), look.name.c_str(), &look.status, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISDIR(look.status.st_mode))
        return Blocked(); // changed since it was walked
    look.directory = std::move(holder.Value());
    return look;
}

} // namespace

namespace {

// The walk of one name through the links it may lead to: the components still to walk (the next one
// last) and the directory they are walked in, which a link's target moves.
class LinkWalk {
  public:
    LinkWalk(uint8_t drive, const OpenDirectory& start, const std::string& name)
        : drive_(drive), start_(start), pending_{name} {}

    msdos::Result<EntryLook> Run() {
        while (!pending_.empty()) {
            std::string component = std::move(pending_.back());
            pending_.pop_back();
            if (Outcome ended = StepComponent(std::move(component)))
                return std::move(*ended);
        }
        return Finish();
    }

  private:
    using Outcome = std::optional<msdos::Result<EntryLook>>; // a value: the walk ends with it

    const OpenDirectory& At() const { return moved_ ? movedTo_ : start_; }

    void MoveTo(OpenDirectory next) {
        movedTo_ = std::move(next);
        moved_ = true;
    }

    // The directory walked in, as the caller's own: where a link has led, or a copy of the start.
    msdos::Result<OpenDirectory> TakeDirectory() {
        if (moved_)
            return std::move(movedTo_);
        return Copy(start_);
    }

    Outcome StepComponent(std::string component) {
        endsOnDirectory_ = false;
        const msdos::DotEntry dots = msdos::DotEntryOf(component.data(), component.size());
        if (links_ == 0 &&
            (component.empty() || dots != msdos::DotEntry::None || component.find('/') != std::string::npos))
            return EntryLook{}; // no host entry's name
        if (dots != msdos::DotEntry::None)
            return StepDots(dots);
        struct stat status;
        if (host::sys::Fstatat(At().fd.Get(), component.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT)
                return msdos::Failure{HostError(errno)};
            return links_ > 0 ? Blocked() : EntryLook{}; // a link that dangles, or no such entry
        }
        if (S_ISLNK(status.st_mode))
            return FollowLink(component);
        if (pending_.empty())
            return Reached(std::move(component), status);
        return EnterOnTheWay(component, status);
    }

    // "." stays, ".." goes up by the real names, never above the drive's root.
    Outcome StepDots(msdos::DotEntry dots) {
        if (dots == msdos::DotEntry::Parent) {
            if (At().below.empty())
                return Blocked(); // above the drive's root
            std::string up = At().below;
            PopComponent(up, '/');
            msdos::Result<OpenDirectory> parent = OpenReal(drive_, up);
            if (!parent.Ok())
                return parent.PassOn();
            MoveTo(std::move(parent.Value()));
        }
        endsOnDirectory_ = pending_.empty();
        return std::nullopt;
    }

    // A link's target walked in its stead: from the link's own directory, or, for an absolute target
    // on the drive, from the drive's root.
    Outcome FollowLink(const std::string& component) {
        if (++links_ > kMostLinks)
            return Blocked();
        char text[PATH_MAX];
        ssize_t length = host::sys::Readlinkat(At().fd.Get(), component.c_str(), text, sizeof text);
        if (length < 0 && errno != EINVAL && errno != ENOENT) // EINVAL, ENOENT: no link any more
            return msdos::Failure{HostError(errno)};
        if (length <= 0 || static_cast<size_t>(length) >= sizeof text)
            return Blocked();
        std::string target(text, static_cast<size_t>(length));
        if (target[0] == '/') {
            std::string remainder;
            if (!BelowDriveRoot(drive_, target, remainder))
                return Blocked();
            msdos::Result<OpenDirectory> root = OpenRoot(drive_);
            if (!root.Ok())
                return root.PassOn();
            MoveTo(std::move(root.Value()));
            target = remainder;
        }
        std::vector<std::string> parts = Components(target);
        if (parts.empty())
            endsOnDirectory_ = pending_.empty(); // the root's own path
        for (size_t i = parts.size(); i > 0; --i)
            pending_.push_back(std::move(parts[i - 1]));
        return std::nullopt;
    }

    // The last component, no link: the entry the name stands for.
    msdos::Result<EntryLook> Reached(std::string component, const struct stat& status) {
        EntryLook look;
        look.kind = S_ISDIR(status.st_mode) ? EntryKind::Directory : EntryKind::File;
        msdos::Result<OpenDirectory> directory = TakeDirectory();
        if (!directory.Ok())
            return directory.PassOn();
        look.directory = std::move(directory.Value());
        look.name = std::move(component);
        look.status = status;
        look.throughLink = links_ > 0;
        return look;
    }

    // A directory on the way of a link's target, stepped into.
    Outcome EnterOnTheWay(const std::string& component, const struct stat& status) {
        if (!S_ISDIR(status.st_mode))
            return Blocked();
        HostFd next = OpenAt(At().fd.Get(), component.c_str(), kDirectoryFlags);
        if (!next.Valid())
            return IsNoEntryToFollow(errno) ? Blocked()
                                            : msdos::Result<EntryLook>{msdos::Failure{HostError(errno)}};
        MoveTo(OpenDirectory{std::move(next), JoinBelow(At().below, component)});
        return std::nullopt;
    }

    // Every component walked: a link's target that ends on a directory as a whole is that directory.
    msdos::Result<EntryLook> Finish() {
        if (!endsOnDirectory_ || links_ == 0)
            return EntryLook{};
        msdos::Result<OpenDirectory> directory = TakeDirectory();
        if (!directory.Ok())
            return directory.PassOn();
        return EntryOfDirectory(drive_, std::move(directory.Value()));
    }

    uint8_t drive_;
    const OpenDirectory& start_;
    OpenDirectory movedTo_; // where a link's target has led, once one has
    bool moved_ = false;
    std::vector<std::string> pending_;
    int links_ = 0;
    bool endsOnDirectory_ = false; // the last component was "." or ".."
};

} // namespace

msdos::Result<EntryLook> LookUpEntry(uint8_t drive, const OpenDirectory& start, const std::string& name) {
    return LinkWalk(drive, start, name).Run();
}

msdos::Result<OpenDirectory> EnterEntry(const EntryLook& entry) {
    if (entry.name.empty())
        return Copy(entry.directory);
    HostFd fd = OpenAt(entry.directory.fd.Get(), entry.name.c_str(), kDirectoryFlags);
    if (!fd.Valid())
        return msdos::Failure{HostError(errno)};
    return OpenDirectory{std::move(fd), JoinBelow(entry.directory.below, entry.name)};
}

namespace {

// One step of DOS into the directory a host name stands for.
msdos::Status StepInto(uint8_t drive, OpenDirectory& directory, const std::string& hostName) {
    msdos::Result<EntryLook> look = LookUpEntry(drive, directory, hostName);
    if (!look.Ok())
        return look.PassOn();
    if (look.Value().kind == EntryKind::Blocked)
        return {msdos::kAccessDenied};
    if (look.Value().kind != EntryKind::Directory)
        return {msdos::kPathNotFound};
    msdos::Result<OpenDirectory> entered = EnterEntry(look.Value());
    if (!entered.Ok())
        return entered.PassOn();
    directory = std::move(entered.Value());
    return {msdos::kNoError};
}

} // namespace

msdos::Result<OpenDirectory> OpenBelowRoot(uint8_t drive, const std::string& hostBelowRoot) {
    msdos::Result<OpenDirectory> directory = OpenRoot(drive);
    if (!directory.Ok())
        return directory;
    for (const std::string& name : Components(hostBelowRoot))
        if (msdos::Status stepped = StepInto(drive, directory.Value(), name); !stepped.Ok())
            return stepped.PassOn();
    return directory;
}

msdos::Result<OpenDirectory> OpenRealBelowRoot(uint8_t drive, const std::string& below) {
    return OpenReal(drive, below);
}

std::string PathWalk::HostDirectory() const {
    return JoinHostPath(hostRoot, directory.below);
}

msdos::Result<WalkEntry> FindInWalk(const PathWalk& walk, const uint8_t* text, size_t length) {
    WalkEntry entry;
    if (!msdos::FormDosName(text, length, false, entry.name))
        return msdos::Failure{msdos::kPathNotFound};
    msdos::Result<std::string> found = FindHostEntry(walk.directory.fd.Get(), entry.name);
    if (!found.Ok())
        return found.PassOn();
    entry.hostName = std::move(found.Value());
    return entry;
}

msdos::Status EnterComponent(PathWalk& walk, const uint8_t* text, size_t length) {
    const msdos::DotEntry dots = msdos::DotEntryOf(text, length);
    if (dots == msdos::DotEntry::Itself)
        return {msdos::kNoError};
    if (dots == msdos::DotEntry::Parent) {
        if (walk.hostBelowRoot.empty())
            return {msdos::kNoError};
        PopComponent(walk.hostBelowRoot, '/');
        PopComponent(walk.dosBelowRoot, '\\');
        // Back by the names DOS came by, not by the host's "..", which a link's target would change.
        msdos::Result<OpenDirectory> parent = OpenBelowRoot(walk.drive, walk.hostBelowRoot);
        if (!parent.Ok())
            return parent.PassOn();
        walk.directory = std::move(parent.Value());
        return {msdos::kNoError};
    }
    msdos::Result<WalkEntry> entry = FindInWalk(walk, text, length);
    if (!entry.Ok())
        return entry.PassOn();
    const std::string& hostName = entry.Value().hostName;
    if (hostName.empty())
        return {msdos::kPathNotFound};
    if (msdos::Status stepped = StepInto(walk.drive, walk.directory, hostName); !stepped.Ok())
        return stepped;
    char dosText[13];
    msdos::DosNameText(entry.Value().name, dosText);
    walk.hostBelowRoot = JoinBelow(walk.hostBelowRoot, hostName);
    if (!walk.dosBelowRoot.empty())
        walk.dosBelowRoot += '\\';
    walk.dosBelowRoot += dosText;
    return {msdos::kNoError};
}

msdos::Result<OpenDirectory> OpenParent(const PathWalk& walk) {
    std::string up = walk.hostBelowRoot;
    PopComponent(up, '/');
    return OpenBelowRoot(walk.drive, up);
}

msdos::Result<PathWalk> WalkToLast(const char* dosPath) {
    const uint8_t* path = reinterpret_cast<const uint8_t*>(dosPath);
    PathWalk walk;
    if (path[0] != 0 && path[1] == ':') {
        walk.drive = msdos::DriveOfLetter(path[0]);
        path += 2;
    } else {
        walk.drive = CurrentDriveNumber();
    }
    // A relative name, on a drive whose current directory is open and still there, is walked from it
    // alone: the drive's root is looked at only where the walk starts from it.
    const bool relative = path[0] != '\\';
    msdos::Result<const OpenDirectory*> current = static_cast<const OpenDirectory*>(nullptr);
    if (relative)
        current = CurrentDirectoryOpen(walk.drive);
    if (current.Ok() && current.Value() != nullptr) {
        walk.hostRoot = DriveRootPath(walk.drive);
    } else {
        msdos::Result<const char*> root = DriveRoot(walk.drive);
        if (!root.Ok()) {
            trace::Because(root.Error() == msdos::kInvalidDrive ? "no such drive" : "the drive's directory is missing");
            return root.PassOn();
        }
        if (!current.Ok())
            return current.PassOn(); // the current directory removed
        walk.hostRoot = root.Value();
    }
    msdos::Result<OpenDirectory> start = OpenDirectory{};
    if (!relative) {
        ++path;
        start = OpenRoot(walk.drive);
    } else {
        walk.hostBelowRoot = CurrentDirectoryHost(walk.drive);
        walk.dosBelowRoot = CurrentDirectoryDos(walk.drive);
        start = current.Value() != nullptr ? Copy(*current.Value()) : OpenRoot(walk.drive);
    }
    if (!start.Ok())
        return start.PassOn();
    walk.directory = std::move(start.Value());
    for (;;) {
        const uint8_t* end = path;
        while (*end != 0 && *end != '\\')
            ++end;
        if (*end == 0) {
            walk.last = path;
            walk.lastLength = static_cast<size_t>(end - path);
            return walk;
        }
        if (end == path)
            return msdos::Failure{msdos::kPathNotFound}; // an empty name between two backslashes
        if (msdos::Status entered = EnterComponent(walk, path, static_cast<size_t>(end - path));
            !entered.Ok())
            return entered.PassOn();
        path = end + 1;
    }
}

bool IsCurrentDirectoryOfAnyDrive(const struct stat& directory) {
    for (uint8_t drive = 0; drive < DriveCount; ++drive) {
        if (!DriveExists(drive))
            continue;
        msdos::Result<const OpenDirectory*> current = CurrentDirectoryOpen(drive);
        if (!current.Ok())
            continue; // removed: it is no directory that could be removed again
        int fd = current.Value() != nullptr ? current.Value()->fd.Get() : -1;
        if (fd < 0) {
            msdos::Result<int> root = DriveRootDirectory(drive);
            if (!root.Ok())
                continue;
            fd = root.Value();
        }
        struct stat status;
        if (host::sys::Fstat(fd, &status) == 0 &&
            status.st_dev == directory.st_dev && status.st_ino == directory.st_ino)
            return true;
    }
    return false;
}

} // namespace host
