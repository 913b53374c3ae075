// A DOS path resolved to its host entry.
#include "dosdiensten/host/disk/host_path.h"
#include "dosdiensten/host/trace/system_calls.h"

#include <errno.h>
#include <sys/stat.h>

#include <utility>

#include "dosdiensten/disk_rules/dos_names.h"
#include "dosdiensten/host/disk/dos_error.h"
#include "dosdiensten/host/disk/host_names.h"

namespace host {

namespace {

msdos::Result<ResolvedPath> TheRoot(PathWalk& walk) {
    ResolvedPath resolved;
    resolved.drive = walk.drive;
    resolved.exists = true;
    resolved.isRoot = true;
    resolved.hostPath = walk.hostRoot;
    resolved.entry.kind = EntryKind::Directory;
    if (host::sys::Fstat(walk.directory.fd.Get(), &resolved.entry.status) != 0)
        return msdos::Failure{DosErrorFromHost(errno, Missing::Path)};
    resolved.entry.directory = OpenDirectory{walk.directory.fd.Duplicate(), ""};
    if (!resolved.entry.directory.fd.Valid())
        return msdos::Failure{DosErrorFromHost(errno, Missing::Path)};
    resolved.parent = std::move(walk.directory);
    return resolved;
}

} // namespace

msdos::Result<ResolvedPath> ResolvePath(const char* dosPath) {
    msdos::Result<PathWalk> walked = WalkToLast(dosPath);
    if (!walked.Ok())
        return walked.PassOn();
    PathWalk& walk = walked.Value();
    ResolvedPath resolved;
    resolved.drive = walk.drive;
    bool dots = msdos::DotEntryOf(walk.last, walk.lastLength) != msdos::DotEntry::None;
    if (walk.lastLength == 0 || dots) {
        // "C:", "C:\", "SUB\", "." and "..": the path names a directory of the walk itself, the
        // entry of its last name in the directory before.
        if (dots)
            if (msdos::Status entered = EnterComponent(walk, walk.last, walk.lastLength); !entered.Ok())
                return entered.PassOn();
        if (walk.hostBelowRoot.empty())
            return TheRoot(walk);
        std::string parent = walk.hostBelowRoot;
        size_t slash = parent.rfind('/');
        resolved.name = slash == std::string::npos ? parent : parent.substr(slash + 1);
        parent.erase(slash == std::string::npos ? 0 : slash);
        msdos::Result<OpenDirectory> holder = OpenBelowRoot(walk.drive, parent);
        if (!holder.Ok())
            return holder.PassOn();
        resolved.parent = std::move(holder.Value());
        resolved.hostPath = JoinHostPath(walk.hostRoot, walk.hostBelowRoot);
    } else {
        msdos::Result<WalkEntry> found = FindInWalk(walk, walk.last, walk.lastLength);
        if (!found.Ok())
            return found.PassOn();
        resolved.name = std::move(found.Value().hostName);
        if (resolved.name.empty()) {
            char text[13];
            size_t length = msdos::DosNameText(found.Value().name, text);
            resolved.name = Cp437ToHostName(reinterpret_cast<const uint8_t*>(text), length);
        }
        resolved.parent = std::move(walk.directory);
        resolved.hostPath = JoinHostPath(JoinHostPath(walk.hostRoot, walk.hostBelowRoot), resolved.name);
    }
    msdos::Result<EntryLook> entry = LookUpEntry(resolved.drive, resolved.parent, resolved.name);
    if (!entry.Ok())
        return entry.PassOn();
    resolved.entry = std::move(entry.Value());
    resolved.exists = resolved.entry.kind != EntryKind::Missing;
    return resolved;
}

} // namespace host
