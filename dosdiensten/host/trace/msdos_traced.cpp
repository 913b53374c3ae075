// The MS-DOS functions as the services call them: each passes the call on to the host's own
// (msdos_untraced.h) and, when the trace is on, writes its line: what the program passed as DOS
// sees it, what came back, and what the host did. What the line needs of the state before the call
// (the current directory of a relative name, whether an entry is there) is read before it.
#include <errno.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <new>

#include "dosdiensten/host/disk/attributes.h"
#include "dosdiensten/host/disk/drives.h"
#include "dosdiensten/host/disk/handles.h"
#include "dosdiensten/host/disk/host_path.h"
#include "dosdiensten/host/trace/msdos_untraced.h"
#include "dosdiensten/host/disk/path_walk.h"
#include "dosdiensten/host/process/memory_shortage.h"
#include "dosdiensten/host/trace/trace.h"
#include "dosdiensten/msdos.h"
#include "dosdiensten/search.h"

namespace {

using host::TraceLine;
namespace trace = host::trace;

// A DOS name as passed, and where a name without its own drive and directory is taken.
struct Place {
    // Counted from 0 for A:. It comes straight from the character before the colon, so it can lie
    // beyond the drives there are; PutDirectory checks it before it asks for a directory.
    uint8_t drive;
    bool relative; // taken in the current directory of its drive
};

// A colon as the second character marks a drive; testing name[0] first keeps an empty name from
// being read past its zero. Clearing bit 20h folds lower case to upper: 'b' is 62h, becomes 42h,
// and less 'A' (41h) gives drive 1. Only a backslash right after the drive makes the name
// absolute, so "C:X" and "C:" alone are relative to the current directory of C:.
Place PlaceOf(const char* name) {
    const bool hasDrive = name[0] != 0 && name[1] == ':';
    const uint8_t drive = hasDrive ? static_cast<uint8_t>((static_cast<uint8_t>(name[0]) & ~0x20) - 'A')
                                   : host::CurrentDriveNumber();
    const char* rest = hasDrive ? name + 2 : name;
    return {drive, rest[0] != '\\'};
}

void PutDirectory(TraceLine& into, uint8_t drive) {
    into.Character(static_cast<char>('A' + drive)).Text(":\\");
    // A number past the last drive has no current directory to look up; the line then shows the
    // letter and the root's backslash alone.
    if (drive < host::DriveCount)
        into.Dos(host::CurrentDirectoryDos(drive));
}

// Call it before the call that is traced: the directory added to a relative name is read at this
// moment, and ChangeDirectory would otherwise show the new one. An absolute name gets no addition,
// since it says by itself where it lies.
void PassName(TraceLine& into, const char* name) {
    into.Quoted(name);
    const Place place = PlaceOf(name);
    if (place.relative) {
        into.Text(" in ");
        PutDirectory(into, place.drive);
    }
}

void PutDrive(TraceLine& into, uint8_t letter) {
    into.Character(static_cast<char>('A' + letter)).Character(':');
}

// A drive number as 36h and 47h take it: 0 the current drive, 1 A:.
void PassDriveFromOne(TraceLine& into, uint8_t drive) {
    // Drive 3 gives "drive 3 = C:", drive 0 gives "drive 0 = current". Taking one off happens only
    // for numbers above 0, so 0 cannot wrap round to 255.
    into.Text("drive ").Decimal(drive).Text(" = ");
    if (drive == 0)
        into.Text("current");
    else
        PutDrive(into, static_cast<uint8_t>(drive - 1));
}

// The number is written first because ErrorName may have no name for it; the line then still tells
// which error it was.
void PutError(TraceLine& into, uint16_t error) {
    into.Text("error ").Decimal(error);
    if (const char* name = msdos::ErrorName(error))
        into.Character(' ').Text(name);
}

// The number is written whole, so a bit that the name table lacks still shows in it. The names
// follow in the order of the table, the first after a blank and the others after a plus;
// attributes of 0 get no name.
void PutAttributes(TraceLine& into, uint16_t attributes, int digits) {
    into.Hex(attributes, digits);
    bool first = true;
    for (const msdos::NumberName& bit : msdos::kAttributeNames) {
        if ((attributes & bit.number) == 0)
            continue;
        into.Text(first ? " " : "+").Text(bit.name);
        first = false;
    }
}

void PutStatus(msdos::Status status) {
    if (status.Ok())
        trace::Result().Text("ok");
    else
        PutError(trace::Result(), status.Error());
}

// The host's side of a DOS name, looked at before the call.
struct HostSide {
    // When this holds an error, its Value() must not be asked for; PutHost tests it first. The two
    // flags below stay false when the name did not resolve, the entry is not there, or lstat
    // fails.
    msdos::Result<host::ResolvedPath> resolved;
    bool directory;
    bool readOnly;
};

// Called ahead of the real call, because that call may create, remove or rename the very entry
// looked at. A shortage of memory here is caught and becomes an error in the returned value, so
// that a failed look costs the line some detail but does not keep the program's call from being
// made.
HostSide LookAt(const char* name) try {
    HostSide side{host::ResolvePath(name), false, false};
    if (side.resolved.Ok() && side.resolved.Value().exists) {
        struct stat status;
        const char* hostPath = side.resolved.Value().hostPath.c_str();
        // lstat does not follow a symbolic link, so a link to a directory is not noted as a
        // directory.
        if (lstat(hostPath, &status) == 0) {
            side.directory = S_ISDIR(status.st_mode);
            // Attributes that cannot be read leave readOnly false; the line then says no more than
            // that the entry is there.
            msdos::Result<uint8_t> attributes = host::ReadDosAttributesByPath(hostPath, status.st_mode);
            side.readOnly = attributes.Ok() && (attributes.Value() & ReadOnly) != 0;
        }
    }
    return side;
} catch (const std::bad_alloc&) {
    return {host::NotEnoughMemory(), false, false};
}

// Turns the error of a failed look into the reason that stands in brackets in the host's part of
// the line. The default covers the remaining errors together, so its text names both causes.
const char* Unresolved(uint16_t error) {
    switch (error) {
    case msdos::kInvalidDrive:
        return "no such drive";
    case msdos::kDriveNotReady:
        return "the drive's host directory is missing";
    case msdos::kNotEnoughMemory:
        return "not enough memory to look";
    default:
        return "a directory on the way is missing, or a name is no DOS name";
    }
}

// What the host did: the call on the path when it was made, else why the layer made none.
void PutHost(const HostSide& side, const char* call, bool succeeded) {
    // Three outcomes, tested in this order: the name did not resolve, so there is no host path to
    // show; the host was reached, shown by success or by a host error; or the layer refused by
    // itself, and the state noted in side before the call gives the reason.
    TraceLine& into = trace::Host();
    if (!side.resolved.Ok()) {
        into.Text("(").Text(Unresolved(side.resolved.Error())).Text(")");
        return;
    }
    const host::ResolvedPath& path = side.resolved.Value();
    const int error = trace::HostError();
    // A host error counts as much as success here: it proves that the host was asked, and its name
    // follows the path. ChangeDirectory passes an empty call name, and then the path stands alone.
    if (succeeded || error != 0) {
        if (call[0] != 0)
            into.Text(call).Character(' ');
        into.Text(path.hostPath.c_str());
        if (error != 0)
            into.Text(": ").Text(strerrorname_np(error));
        return;
    }
    into.Text(path.hostPath.c_str()).Text(" (");
    // The order decides which reason is shown: only an entry that exists can be the root, a
    // directory or ReadOnly, and a directory that is also ReadOnly is reported as a directory.
    if (!path.exists)
        into.Text("not there");
    else if (path.isRoot)
        into.Text("the drive's root");
    else if (side.directory)
        into.Text("there: a directory");
    else if (side.readOnly)
        into.Text("there: ReadOnly, kept by the layer");
    else
        into.Text("there");
    into.Text(")");
}

// The handle is looked up anew, so this belongs after the call that made it. A handle that is open
// but no host file gives "no device", one that is not open gives "no descriptor".
void PutDescriptor(TraceLine& into, uint16_t handle) {
    const host::Handle* open = host::FindHandle(handle);
    if (open != nullptr && open->kind == host::HandleKind::HostFile)
        into.Text("fd ").Decimal(open->descriptor);
    else
        into.Text(open != nullptr ? "no device" : "no descriptor");
}

// The host call a handle's function became, with the host error it met.
void PutHandleCall(uint16_t handle, const char* call) {
    // Runs after the call, so the handle must still be open then; CloseHandle therefore notes its
    // descriptor beforehand and does not use this. For a handle that is not a host file nothing is
    // written, as there is no descriptor to name.
    const host::Handle* open = host::FindHandle(handle);
    if (open == nullptr || open->kind != host::HandleKind::HostFile)
        return;
    trace::Host().Text(call).Text(" fd ").Decimal(open->descriptor);
    if (trace::HostError() != 0)
        trace::Host().Text(": ").Text(strerrorname_np(trace::HostError()));
}

// The date is in the upper 16 bits and the time in the lower. Both are written in hexadecimal
// first and then taken apart without a check, so a stamp that is no calendar time shows its fields
// as they are, such as month 15.
void PutStamp(TraceLine& into, uint32_t stamp) {
    const uint16_t date = static_cast<uint16_t>(stamp >> 16);
    const uint16_t time = static_cast<uint16_t>(stamp);
    into.Hex(date, 4).Character(' ').Hex(time, 4).Text(" = ");
    // Date: day in bits 0 to 4, month in 5 to 8, years since 1980 above. Time: seconds in steps of
    // two in bits 0 to 4, minutes in 5 to 10, hours above. A time of 6D4Fh gives hours 13, minutes
    // 42 and 15 steps, thus 13:42:30.
    const unsigned parts[6] = {date & 31u,         (date >> 5) & 15u, 1980u + (date >> 9),
                               (time >> 11) & 31u, (time >> 5) & 63u, (time & 31u) * 2};
    for (int i = 0; i < 6; ++i) {
        // The separator goes before a part, not after it: a dash before parts 1 and 2, a blank
        // between date and time before part 3, a colon before parts 4 and 5.
        if (i > 0)
            into.Character(i < 3 ? '-' : i == 3 ? ' ' : ':');
        if (parts[i] < 10)
            into.Character('0');
        into.Decimal(parts[i]);
    }
}

void PutTwoDigits(TraceLine& into, unsigned value) {
    if (value < 10)
        into.Character('0');
    into.Decimal(value);
}

// A critical error gets a line of its own before the call's.
void NoteCritical(uint16_t error) {
    // Callers such as MakeDirectory hand over the error of their result without asking first
    // whether the call failed; this range lets only the critical ones through. It has to run
    // before trace::End for its line to come ahead of the call's.
    if (error >= msdos::kFirstCriticalError && error <= msdos::kHardwareFailure)
        trace::WriteCritical(error);
}

// Reads the record that the search has just filled, so it is right only after a successful one. A
// name of eight characters, a dot and three more takes 12 columns; going on at column 13 lines up
// the entries of a listing.
void PutFound(const SearchRecord& record) {
    TraceLine& into = trace::Result();
    const char* name = reinterpret_cast<const char*>(&record.Name);
    into.Dos(name).Column(13);
    into.Hex(record.Attributes, 2).Text("  ").Decimal(record.Size).Text(" bytes  ");
    const uint16_t date = static_cast<uint16_t>(record.TimeStamp >> 16);
    const uint16_t time = static_cast<uint16_t>(record.TimeStamp);
    // The same fields as in PutStamp, but without the hexadecimal form before them.
    const unsigned parts[6] = {date & 31u,         (date >> 5) & 15u, 1980u + (date >> 9),
                               (time >> 11) & 31u, (time >> 5) & 63u, (time & 31u) * 2};
    for (int i = 0; i < 6; ++i) {
        if (i > 0)
            into.Character(i < 3 ? '-' : i == 3 ? ' ' : ':');
        if (parts[i] < 10)
            into.Character('0');
        into.Decimal(parts[i]);
    }
}

// The program's own record, only pointed to and not owned. SetTransferArea sets it while the trace
// is on; until then it is null, and PutSearchResult writes a plain "ok" for a find.
SearchRecord* transferArea;

void PutSearchResult(msdos::Status found) {
    if (found.Ok() && transferArea != nullptr)
        PutFound(*transferArea);
    else
        PutStatus(found);
}

// The stored user.DOSATTRIB of a host path, as the attribute calls leave it.
void PutStoredAttribute(TraceLine& into, const char* hostPath) {
    // Asks the file itself, so after SetAttributes it shows what was really stored. ENODATA means
    // the file carries no such attribute, and DOS attributes then come from its type and mode;
    // other failures are told apart by the shorter text.
    char value[64];
    const ssize_t length = getxattr(hostPath, "user.DOSATTRIB", value, sizeof value);
    if (length < 0) {
        into.Text(errno == ENODATA ? " user.DOSATTRIB: none, from type and mode" : " user.DOSATTRIB: none");
        return;
    }
    into.Text(" user.DOSATTRIB \"");
    // getxattr puts no zero after the value, so the length bounds the loop; a zero within the
    // value ends it early. Bytes outside printable ASCII become question marks, which keeps
    // control codes out of the trace.
    for (ssize_t i = 0; i < length && value[i] != 0; ++i)
        into.Character(value[i] >= 0x20 && value[i] < 0x7F ? value[i] : '?');
    into.Character('"');
}

// A walk of the line's own, apart from the one the search makes. As in LookAt, a shortage of
// memory becomes an error result, so the search itself still goes ahead.
msdos::Result<host::PathWalk> WalkForTheLine(const char* pattern) try {
    return host::WalkToLast(pattern);
} catch (const std::bad_alloc&) {
    return host::NotEnoughMemory();
}

void PutHostDirectory(TraceLine& into, const host::PathWalk& walk) try {
    // Naming the directory builds a string and can run out of memory. By now the search has been
    // made and its result must reach the program, so the exception ends here and a remark takes
    // the place of the path.
    into.Text(walk.HostDirectory().c_str());
} catch (const std::bad_alloc&) {
    (void)host::NotEnoughMemory();
    into.Text("(not enough memory to name it)");
}

} // namespace

namespace msdos {

// One call per character would flood the trace with lines, so the characters are handed to the
// trace to gather instead. The output itself is the same with the trace on or off.
void WriteCharacter(uint8_t character) {
    if (host::tracing) [[unlikely]]
        trace::GatherCharacter(character);
    untraced::WriteCharacter(character);
}

void SelectDrive(uint8_t drive) {
    // The pattern of the functions here: with the trace off, one test and the plain call. With it
    // on, the real call is still made just once, between trace::Begin and trace::End, and its
    // result goes back to the program unchanged.
    if (!host::tracing) [[likely]]
        return untraced::SelectDrive(drive);
    trace::Begin(kSelectDrive);
    trace::Passed().Text("drive ").Decimal(drive).Text(" = ");
    PutDrive(trace::Passed(), drive);
    // SelectDrive returns nothing, so a refusal shows only by comparing. On C:, asking for drive 9
    // leaves 2 before and after, and the line says "current drive stays C:"; asking for C: itself
    // is no refusal. The untraced question is used because the traced one would begin a line
    // within this one.
    const uint8_t before = untraced::CurrentDrive();
    untraced::SelectDrive(drive);
    const uint8_t after = untraced::CurrentDrive();
    trace::Result().Text(after == before && after != drive ? "current drive stays " : "current drive ");
    PutDrive(trace::Result(), after);
    trace::End();
}

uint8_t CurrentDrive() {
    if (!host::tracing) [[likely]]
        return untraced::CurrentDrive();
    trace::Begin(kCurrentDrive);
    const uint8_t drive = untraced::CurrentDrive();
    trace::Result().Decimal(drive).Text(" = ");
    PutDrive(trace::Result(), drive);
    trace::End();
    return drive;
}

void SetTransferArea(void* area) {
    if (!host::tracing) [[likely]]
        return untraced::SetTransferArea(area);
    trace::Begin(kSetTransferArea);
    trace::Passed().Text("the program's SearchRecord");
    // Kept for the search functions, whose results arrive in this record and not in what they
    // return.
    transferArea = static_cast<SearchRecord*>(area);
    untraced::SetTransferArea(area);
    trace::End();
}

Date GetDate() {
    if (!host::tracing) [[likely]]
        return untraced::GetDate();
    trace::Begin(kGetDate);
    const Date date = untraced::GetDate();
    // Day 0 is Sunday. The remainder by 7 below keeps the index within the table whatever the day
    // number is.
    static const char* const days[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    TraceLine& result = trace::Result();
    PutTwoDigits(result, date.day);
    result.Character('-');
    PutTwoDigits(result, date.month);
    result.Character('-').Decimal(date.year).Text(", ").Text(days[date.dayOfWeek % 7]);
    trace::Host().Text("clock_gettime, localtime_r");
    trace::End();
    return date;
}

Time GetTime() {
    if (!host::tracing) [[likely]]
        return untraced::GetTime();
    trace::Begin(kGetTime);
    const Time time = untraced::GetTime();
    TraceLine& result = trace::Result();
    PutTwoDigits(result, time.hour);
    result.Character(':');
    PutTwoDigits(result, time.minute);
    result.Character(':');
    PutTwoDigits(result, time.second);
    result.Character('.');
    PutTwoDigits(result, time.hundredths);
    trace::Host().Text("clock_gettime, localtime_r");
    trace::End();
    return time;
}

Version GetVersion() {
    if (!host::tracing) [[likely]]
        return untraced::GetVersion();
    trace::Begin(kGetVersion);
    const Version version = untraced::GetVersion();
    trace::Result().Decimal(version.major).Character('.').Decimal(version.minor);
    trace::Host().Text("none: the layer's fixed version");
    trace::End();
    return version;
}

DriveFigures GetDriveFigures(uint8_t drive) {
    if (!host::tracing) [[likely]]
        return untraced::GetDriveFigures(drive);
    // The number passed counts from 1 with 0 for the current drive, the letter from 0: 3 becomes
    // 2, thus C:. The root of that drive is then looked at like a passed name, to learn its host
    // path or why it has none.
    const uint8_t letter = drive == 0 ? host::CurrentDriveNumber() : static_cast<uint8_t>(drive - 1);
    char root[4] = {static_cast<char>('A' + letter), ':', '\\', 0};
    const HostSide side = LookAt(root);
    trace::Begin(kGetDriveFigures);
    PassDriveFromOne(trace::Passed(), drive);
    const DriveFigures figures = untraced::GetDriveFigures(drive);
    TraceLine& result = trace::Result();
    // The figures carry only one mark for failure, so the reason is taken from the look at the
    // root: a missing host directory means not ready, anything else is reported as no such drive.
    // The same error decides whether a critical error is noted.
    if (figures.sectorsPerCluster == kInvalidDriveSectors) {
        const bool ready = side.resolved.Error() != kDriveNotReady;
        result.Hex(figures.sectorsPerCluster, 4).Text(ready ? ": no such drive" : ": not ready");
        NoteCritical(side.resolved.Error());
    } else {
        result.Decimal(figures.totalClusters).Text(" clusters of ").Decimal(figures.sectorsPerCluster);
        result.Text(" x ").Decimal(figures.bytesPerSector).Text(", ").Decimal(figures.freeClusters);
        result.Text(" free");
    }
    PutHost(side, "fstatvfs", figures.sectorsPerCluster != kInvalidDriveSectors);
    trace::End();
    return figures;
}

Status MakeDirectory(const char* path) {
    if (!host::tracing) [[likely]]
        return untraced::MakeDirectory(path);
    // The order matters for the functions that take a name: look at the host first, then begin the
    // line and write the name as passed, make the call, and only then write the result and the
    // host's part, which joins the earlier look with the host error of the call.
    const HostSide side = LookAt(path);
    trace::Begin(kMakeDirectory);
    PassName(trace::Passed(), path);
    const Status made = untraced::MakeDirectory(path);
    PutStatus(made);
    PutHost(side, "mkdirat", made.Ok());
    NoteCritical(made.Error());
    trace::End();
    return made;
}

Status RemoveDirectory(const char* path) {
    if (!host::tracing) [[likely]]
        return untraced::RemoveDirectory(path);
    const HostSide side = LookAt(path);
    trace::Begin(kRemoveDirectory);
    PassName(trace::Passed(), path);
    const Status removed = untraced::RemoveDirectory(path);
    PutStatus(removed);
    // The layer refuses this one although the entry is there and is a directory. PutHost could say
    // only that much, so the real reason is written here.
    if (removed.Error() == kIsCurrentDirectory && side.resolved.Ok())
        trace::Host().Text(side.resolved.Value().hostPath.c_str()).Text(" (the current directory of a drive)");
    else
        PutHost(side, "unlinkat AT_REMOVEDIR", removed.Ok());
    NoteCritical(removed.Error());
    trace::End();
    return removed;
}

Status ChangeDirectory(const char* path) {
    if (!host::tracing) [[likely]]
        return untraced::ChangeDirectory(path);
    const Place place = PlaceOf(path);
    const HostSide side = LookAt(path);
    trace::Begin(kChangeDirectory);
    PassName(trace::Passed(), path);
    const Status changed = untraced::ChangeDirectory(path);
    PutStatus(changed);
    if (changed.Ok()) {
        // The layer keeps the current directory itself: no host call.
        TraceLine& host = trace::Host();
        host.Text("none: ");
        PutDrive(host, place.drive);
        // Value() may be taken without a test because the change has just succeeded, which needs a
        // drive with a root.
        const char* root = host::DriveRoot(place.drive).Value();
        host.Text(" is now at ").Text(root);
        // An empty directory below is the drive's root, and the host root alone is then right.
        // Otherwise a slash is put between them unless the root ends in one: "/srv/c" and "DOS"
        // give "/srv/c/DOS", while "/" and "DOS" give "/DOS".
        if (const char* below = host::CurrentDirectoryHost(place.drive); below[0] != 0)
            host.Text(root[strlen(root) - 1] == '/' ? "" : "/").Text(below);
    } else {
        PutHost(side, "", false);
    }
    NoteCritical(changed.Error());
    trace::End();
    return changed;
}

Result<uint16_t> CreateFile(const char* name, uint16_t attributes) {
    if (!host::tracing) [[likely]]
        return untraced::CreateFile(name, attributes);
    const HostSide side = LookAt(name);
    trace::Begin(kCreateFile);
    PassName(trace::Passed(), name);
    trace::Passed().Text(", attributes ");
    PutAttributes(trace::Passed(), attributes, 4);
    const Result<uint16_t> created = untraced::CreateFile(name, attributes);
    if (created.Ok())
        trace::Result().Text("handle ").Decimal(created.Value());
    else
        PutError(trace::Result(), created.Error());
    PutHost(side, "openat", created.Ok());
    if (created.Ok() && side.resolved.Ok()) {
        // Whether the file was there is taken from the look before the call; afterwards it exists
        // in both cases, and a new file could not be told from one that was cut.
        trace::Host().Text(side.resolved.Value().exists ? " (there: cut to 0 bytes), " : " (new), ");
        PutDescriptor(trace::Host(), created.Value());
    }
    NoteCritical(created.Error());
    trace::End();
    return created;
}

Result<uint16_t> OpenFile(const char* name, uint8_t access) {
    if (!host::tracing) [[likely]]
        return untraced::OpenFile(name, access);
    const HostSide side = LookAt(name);
    trace::Begin(kOpenFile);
    PassName(trace::Passed(), name);
    trace::Passed().Text(", access ").Hex(access, 2);
    const Result<uint16_t> opened = untraced::OpenFile(name, access);
    if (opened.Ok())
        trace::Result().Text("handle ").Decimal(opened.Value());
    else
        PutError(trace::Result(), opened.Error());
    // A wrong access code is a fault of the argument and not of the name, so the state of the path
    // would explain nothing and is left out.
    if (opened.Error() == kInvalidAccessCode) {
        trace::Host().Text("(no such access code)");
    } else {
        PutHost(side, "openat", opened.Ok());
        if (opened.Ok()) {
            static const char* const modes[3] = {" to read, ", " to write, ", " to read and write, "};
            // The low three bits hold the access, the bits above it are for sharing and
            // inheritance: 42h gives 2, to read and write. Values 3 to 7 are turned into 0 so that
            // the index stays within the three texts.
            trace::Host().Text(modes[(access & 7) < 3 ? access & 7 : 0]);
            PutDescriptor(trace::Host(), opened.Value());
        }
    }
    NoteCritical(opened.Error());
    trace::End();
    return opened;
}

Status CloseHandle(uint16_t handle) {
    if (!host::tracing) [[likely]]
        return untraced::CloseHandle(handle);
    trace::Begin(kCloseHandle);
    trace::Passed().Text("handle ").Decimal(handle);
    // The descriptor is copied before the call, since closing gives up the handle's entry; the
    // pointer must not be used after it. It stays -1 for a device or an unknown handle, and then
    // no descriptor is named.
    const host::Handle* open = host::FindHandle(handle);
    const bool hostFile = open != nullptr && open->kind == host::HandleKind::HostFile;
    const int descriptor = hostFile ? open->descriptor : -1;
    const Status closed = untraced::CloseHandle(handle);
    PutStatus(closed);
    TraceLine& host = trace::Host();
    // Descriptors 0 to 2 are the standard input, output and error of the host process, and the
    // line reports that they stay open; only higher ones are reported as closed.
    if (descriptor > 2)
        host.Text("close fd ").Decimal(descriptor);
    else if (descriptor >= 0)
        host.Text("none: fd ").Decimal(descriptor).Text(" stays open");
    if (trace::HostError() != 0)
        host.Text(": ").Text(strerrorname_np(trace::HostError()));
    NoteCritical(closed.Error());
    trace::End();
    return closed;
}

Result<uint16_t> ReadHandle(uint16_t handle, void* data, uint16_t count) {
    if (!host::tracing) [[likely]]
        return untraced::ReadHandle(handle, data, count);
    trace::Begin(kReadHandle);
    trace::Passed().Text("handle ").Decimal(handle).Text(", ").Decimal(count).Text(count == 1 ? " byte"
                                                                                              : " bytes");
    const Result<uint16_t> read = untraced::ReadHandle(handle, data, count);
    if (read.Ok())
        trace::Result().Decimal(read.Value()).Text(" bytes read");
    else
        PutError(trace::Result(), read.Error());
    // A call that failed without a host error was refused by the layer, so no host call is named
    // for it. MovePointer and GetFileTime follow the same rule.
    if (read.Ok() || trace::HostError() != 0)
        PutHandleCall(handle, "read");
    NoteCritical(read.Error());
    trace::End();
    return read;
}

Result<uint16_t> WriteHandle(uint16_t handle, const void* data, uint16_t count) {
    if (!host::tracing) [[likely]]
        return untraced::WriteHandle(handle, data, count);
    trace::Begin(kWriteHandle);
    trace::Passed().Text("handle ").Decimal(handle).Text(", ").Decimal(count).Text(count == 1 ? " byte"
                                                                                              : " bytes");
    const Result<uint16_t> written = untraced::WriteHandle(handle, data, count);
    if (written.Ok())
        trace::Result().Decimal(written.Value()).Text(" bytes written");
    else
        PutError(trace::Result(), written.Error());
    const host::Handle* open = host::FindHandle(handle);
    if (open != nullptr && open->kind == host::HandleKind::HostFile) {
        // A DOS write of 0 bytes sets the length of the file to the current position, hence the
        // other host call in that case.
        trace::Host().Text(count == 0 ? "ftruncate fd " : "write fd ").Decimal(open->descriptor);
        if (trace::HostError() != 0)
            trace::Host().Text(": ").Text(strerrorname_np(trace::HostError()));
    }
    NoteCritical(written.Error());
    trace::End();
    return written;
}

Status DeleteFile(const char* name) {
    if (!host::tracing) [[likely]]
        return untraced::DeleteFile(name);
    const HostSide side = LookAt(name);
    trace::Begin(kDeleteFile);
    PassName(trace::Passed(), name);
    const Status erased = untraced::DeleteFile(name);
    PutStatus(erased);
    PutHost(side, "unlinkat", erased.Ok());
    NoteCritical(erased.Error());
    trace::End();
    return erased;
}

Result<uint32_t> MovePointer(uint16_t handle, uint8_t origin, uint32_t offset) {
    if (!host::tracing) [[likely]]
        return untraced::MovePointer(handle, origin, offset);
    trace::Begin(kMovePointer);
    static const char* const origins[3] = {" from the start", " from the current position", " from the end"};
    TraceLine& passed = trace::Passed().Text("handle ").Decimal(handle).Text(", ");
    // From the start the offset is a plain unsigned position. From the current position or the end
    // it is signed: FFFFFFF0h is written as -16 and not as 4294967280.
    if (origin == kFromStart)
        passed.Decimal(offset);
    else
        passed.Decimal(int32_t(offset));
    // The origin comes from the program unchecked, so it is compared before it is used as an
    // index.
    passed.Text(origin <= kFromEnd ? origins[origin] : " from an unknown origin");
    const Result<uint32_t> moved = untraced::MovePointer(handle, origin, offset);
    if (moved.Ok())
        trace::Result().Text("position ").Decimal(moved.Value());
    else
        PutError(trace::Result(), moved.Error());
    if (moved.Ok() || trace::HostError() != 0)
        PutHandleCall(handle, "lseek");
    NoteCritical(moved.Error());
    trace::End();
    return moved;
}

Result<uint16_t> GetAttributes(const char* name) {
    if (!host::tracing) [[likely]]
        return untraced::GetAttributes(name);
    const HostSide side = LookAt(name);
    trace::Begin(kGetAttributes);
    PassName(trace::Passed(), name);
    const Result<uint16_t> read = untraced::GetAttributes(name);
    if (read.Ok())
        PutAttributes(trace::Result().Text("attributes "), read.Value(), 4);
    else
        PutError(trace::Result(), read.Error());
    PutHost(side, "getxattr", read.Ok());
    // Only a successful call on a resolved name has a path whose stored value can be shown; the
    // root of a drive is left out.
    if (read.Ok() && side.resolved.Ok() && !side.resolved.Value().isRoot)
        PutStoredAttribute(trace::Host(), side.resolved.Value().hostPath.c_str());
    NoteCritical(read.Error());
    trace::End();
    return read;
}

Status SetAttributes(const char* name, uint16_t attributes) {
    if (!host::tracing) [[likely]]
        return untraced::SetAttributes(name, attributes);
    const HostSide side = LookAt(name);
    trace::Begin(kSetAttributes);
    PassName(trace::Passed(), name);
    PutAttributes(trace::Passed().Text(", attributes "), attributes, 4);
    const Status set = untraced::SetAttributes(name, attributes);
    PutStatus(set);
    // Access denied with no host error, on an entry that exists, means the layer turned down the
    // attributes themselves. The line then names the four that can be set, where PutHost would
    // report only the state of the entry.
    if (set.Error() == kAccessDenied && trace::HostError() == 0 && side.resolved.Ok() &&
        side.resolved.Value().exists)
        trace::Host()
            .Text(side.resolved.Value().hostPath.c_str())
            .Text(" (only ReadOnly, Hidden, SystemFile, Archive)");
    else
        PutHost(side, "setxattr", set.Ok());
    if (set.Ok() && side.resolved.Ok())
        PutStoredAttribute(trace::Host(), side.resolved.Value().hostPath.c_str());
    NoteCritical(set.Error());
    trace::End();
    return set;
}

Status GetCurrentDirectory(uint8_t drive, char (&directory)[64]) {
    if (!host::tracing) [[likely]]
        return untraced::GetCurrentDirectory(drive, directory);
    trace::Begin(kGetCurrentDirectory);
    PassDriveFromOne(trace::Passed(), drive);
    const Status got = untraced::GetCurrentDirectory(drive, directory);
    if (got.Ok())
        trace::Result().Quoted(directory);
    else
        PutError(trace::Result(), got.Error());
    trace::End();
    return got;
}

void Terminate(uint8_t returnCode) {
    // The last line has to be written before the call, as terminating does not come back to the
    // program.
    if (host::tracing) [[unlikely]]
        trace::WriteEnd(returnCode);
    untraced::Terminate(returnCode);
}

Status FindFirst(const char* pattern, uint16_t attributes) {
    if (!host::tracing) [[likely]]
        return untraced::FindFirst(pattern, attributes);
    // Done before the search and used only to name the host directory in the line; the search gets
    // the pattern as it was passed.
    Result<host::PathWalk> walked = WalkForTheLine(pattern);
    trace::Begin(kFindFirst);
    PassName(trace::Passed(), pattern);
    PutAttributes(trace::Passed().Text(", mask "), attributes, 4);
    const Status found = untraced::FindFirst(pattern, attributes);
    PutSearchResult(found);
    host::DosName name;
    // Both tests need a completed walk, so walked.Ok() comes first. A last part that forms a DOS
    // name without wildcards asks for one entry; with wildcards, or when it forms no name, the
    // line speaks of reading the directory.
    if (walked.Ok() && host::FormDosName(walked.Value().last, walked.Value().lastLength, true, name) &&
        !host::HasWildcards(name))
        // One name: its spellings tried where they are few, else the directory read once.
        PutHostDirectory(trace::Host().Text("fstatat or readdir "), walked.Value());
    else if (walked.Ok())
        PutHostDirectory(trace::Host().Text("readdir "), walked.Value());
    else
        trace::Host().Text("(").Text(Unresolved(walked.Error())).Text(")");
    NoteCritical(found.Error());
    trace::End();
    return found;
}

Status FindNext() {
    if (!host::tracing) [[likely]]
        return untraced::FindNext();
    trace::Begin(kFindNext);
    trace::Passed().Text("the search in the SearchRecord");
    const Status found = untraced::FindNext();
    // The record holds both the state of the search and the entry found, so it is read only after
    // the call has moved it on to the next entry.
    PutSearchResult(found);
    trace::Host().Text("(what 4Eh read)");
    NoteCritical(found.Error());
    trace::End();
    return found;
}

Status RenameFile(const char* from, const char* to) {
    if (!host::tracing) [[likely]]
        return untraced::RenameFile(from, to);
    // Both names are looked at before the call: afterwards the old one is gone and the new one is
    // there, and neither would tell what the call met. The paths used below belong to these two
    // values.
    const HostSide source = LookAt(from);
    const HostSide target = LookAt(to);
    const Place fromPlace = PlaceOf(from), toPlace = PlaceOf(to);
    trace::Begin(kRenameFile);
    TraceLine& passed = trace::Passed();
    // When both names are taken in the same directory it is named once, at the end: "A" to "B" in
    // C:\DOS. Otherwise each name gets its own, since they may lie on different drives.
    if (fromPlace.relative && toPlace.relative && fromPlace.drive == toPlace.drive) {
        passed.Quoted(from).Text(" to ").Quoted(to).Text(" in ");
        PutDirectory(passed, fromPlace.drive);
    } else {
        PassName(passed, from);
        passed.Text(" to ");
        PassName(passed, to);
    }
    const Status renamed = untraced::RenameFile(from, to);
    PutStatus(renamed);
    TraceLine& host = trace::Host();
    if (!source.resolved.Ok() || !source.resolved.Value().exists || !target.resolved.Ok()) {
        // Picks the name that stood in the way: the old one if it did not resolve or is not there,
        // else the new one. Success is passed as false, so the state of that entry is given unless
        // the host reported an error.
        PutHost(source.resolved.Ok() && source.resolved.Value().exists ? target : source, "renameat2", false);
    } else {
        const char* fromPath = source.resolved.Value().hostPath.c_str();
        const char* toPath = target.resolved.Value().hostPath.c_str();
        const char* fromSlash = strrchr(fromPath, '/');
        const char* toSlash = strrchr(toPath, '/');
        // Compares the parts before the last slash, first their lengths and then their bytes. For
        // "/c/A" and "/c/B" both lengths are 2 and both parts "/c", so only "B" is written as the
        // target; in another directory the whole path is.
        const bool sameDirectory = fromSlash - fromPath == toSlash - toPath &&
                                   strncmp(fromPath, toPath, static_cast<size_t>(fromSlash - fromPath)) == 0;
        if (renamed.Ok() || trace::HostError() != 0) {
            host.Text("renameat2 ").Text(fromPath).Text(" to ").Text(sameDirectory ? toSlash + 1 : toPath);
            if (trace::HostError() != 0)
                host.Text(": ").Text(strerrorname_np(trace::HostError()));
        } else {
            // Neither success nor a host error: the layer made no rename. If the new name was
            // already there, that is given as the reason, as a rename does not replace an entry.
            host.Text(toPath).Text(target.resolved.Value().exists ? " (there: not replaced)" : "");
        }
    }
    NoteCritical(renamed.Error());
    trace::End();
    return renamed;
}

Result<uint32_t> GetFileTime(uint16_t handle) {
    if (!host::tracing) [[likely]]
        return untraced::GetFileTime(handle);
    trace::Begin(kGetFileTime);
    trace::Passed().Text("handle ").Decimal(handle);
    const Result<uint32_t> got = untraced::GetFileTime(handle);
    if (got.Ok())
        PutStamp(trace::Result(), got.Value());
    else
        PutError(trace::Result(), got.Error());
    if (got.Ok() || trace::HostError() != 0)
        PutHandleCall(handle, "fstat");
    NoteCritical(got.Error());
    trace::End();
    return got;
}

Status SetFileTime(uint16_t handle, uint32_t stamp) {
    if (!host::tracing) [[likely]]
        return untraced::SetFileTime(handle, stamp);
    trace::Begin(kSetFileTime);
    // The stamp is written before it is judged, so that one refused below can still be read field
    // by field in the line.
    PutStamp(trace::Passed().Text("handle ").Decimal(handle).Text(", "), stamp);
    const Status set = untraced::SetFileTime(handle, stamp);
    PutStatus(set);
    if (set.Error() == kInvalidData)
        trace::Host().Text("(no calendar time: not passed on)");
    else if (set.Ok() || trace::HostError() != 0)
        PutHandleCall(handle, "futimens");
    NoteCritical(set.Error());
    trace::End();
    return set;
}

} // namespace msdos
