// The MS-DOS functions as the services call them: each passes the call on to the host's own
// (msdos_untraced.h) and, when the trace is on, marks its start and writes its line: what the
// program passed as DOS sees it and what came back. The host's calls report themselves where they
// are made (system_calls.h); what the line needs of the state before the call (the current
// directory of a relative name) is what the layer keeps itself, read without a host call.
#include "dosdiensten/host/disk/drives.h"
#include "dosdiensten/host/trace/msdos_untraced.h"
#include "dosdiensten/host/trace/trace.h"
#include "dosdiensten/msdos.h"
#include "dosdiensten/search.h"

namespace {

using host::TraceLine;
namespace trace = host::trace;

// A DOS name as passed, and where a name without its own drive and directory is taken.
struct Place {
    // 0 is A:. The number comes from the name unchecked, so it may lie beyond the drives there
    // are.
    uint8_t drive;
    bool relative; // taken in the current directory of its drive
};

// Looks at the text of the name alone and resolves nothing, so it also serves names that do not
// exist.
Place PlaceOf(const char* name) {
    // The first character is tested before the second is read, so an empty name is not read past
    // its zero.
    const bool hasDrive = name[0] != 0 && name[1] == ':';
    // Clearing bit 20h turns a small letter into its capital: 'c' is 63h, becomes 43h and gives 2.
    // A character that is no letter wraps round: '1' is 31h, becomes 11h, and 11h - 41h is 208 in
    // a byte. PutDirectory has to cope with such numbers.
    const uint8_t drive = hasDrive ? static_cast<uint8_t>((static_cast<uint8_t>(name[0]) & ~0x20) - 'A')
                                   : host::CurrentDriveNumber();
    const char* rest = hasDrive ? name + 2 : name;
    // Without a leading backslash the name depends on the current directory: "C:SUB", "C:" and the
    // empty name are relative, "C:\SUB" is not.
    return {drive, rest[0] != '\\'};
}

void PutDirectory(TraceLine& into, uint8_t drive) {
    into.Character(static_cast<char>('A' + drive)).Text(":\\");
    // The number may come from a letter that names no drive. Then the line shows the letter and
    // the root, and the table of current directories is not asked beyond its end.
    if (drive < host::DriveCount)
        into.Dos(host::CurrentDirectoryDos(drive));
}

// Has to run before the call that is traced, since that call may change the current directory.
// With WORK current on C:, the name B.TXT is followed by " in C:\WORK"; a name from the root
// stands alone.
void PassName(TraceLine& into, const char* name) {
    into.Quoted(name);
    const Place place = PlaceOf(name);
    if (place.relative) {
        into.Text(" in ");
        PutDirectory(into, place.drive);
    }
}

// Takes a number counted from 0, so 2 gives "C:". Numbers counted from 1 go through
// PassDriveFromOne.
void PutDrive(TraceLine& into, uint8_t letter) {
    into.Character(static_cast<char>('A' + letter)).Character(':');
}

// A drive number as 36h and 47h take it: 0 the current drive, 1 A:.
void PassDriveFromOne(TraceLine& into, uint8_t drive) {
    into.Text("drive ").Decimal(drive).Text(" = ");
    // 0 is dealt with first, as taking one from it would wrap to 255. A passed 3 reads "drive 3 =
    // C:".
    if (drive == 0)
        into.Text("current");
    else
        PutDrive(into, static_cast<uint8_t>(drive - 1));
}

void PutError(TraceLine& into, uint16_t error) {
    into.Text("error ").Decimal(error);
    // ErrorName gives null for a number it does not know; the number alone then stands on the
    // line.
    if (const char* name = msdos::ErrorName(error))
        into.Character(' ').Text(name);
}

// The whole value goes out in hex first, so bits without a name in kAttributeNames can still be
// seen. The names of the set bits follow, a space before the first and "+" between them.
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

// Writes to the result side of the current line, so it belongs after the host's call and before
// trace::End.
void PutStatus(msdos::Status status) {
    if (status.Ok())
        trace::Result().Text("ok");
    else
        PutError(trace::Result(), status.Error());
}

// A stamp holds the date in its high word and the time in its low word. 1C21645Ch splits into
// 1C21h (day 1, month 1, year 1980 + 14) and 645Ch (hour 12, minute 34, 28 units of two seconds),
// so it reads 01-01-1994 12:34:56.
void PutStamp(TraceLine& into, uint32_t stamp) {
    const uint16_t date = static_cast<uint16_t>(stamp >> 16);
    const uint16_t time = static_cast<uint16_t>(stamp);
    into.Hex(date, 4).Character(' ').Hex(time, 4).Text(" = ");
    // The parts stand in the order in which they are printed. Seconds have five bits and count in
    // steps of two, so an odd second cannot appear.
    const unsigned parts[6] = {date & 31u,         (date >> 5) & 15u, 1980u + (date >> 9),
                               (time >> 11) & 31u, (time >> 5) & 63u, (time & 31u) * 2};
    for (int i = 0; i < 6; ++i) {
        // The separator goes before a part: "-" before month and year, a space before the hour,
        // ":" before minute and second.
        if (i > 0)
            into.Character(i < 3 ? '-' : i == 3 ? ' ' : ':');
        if (parts[i] < 10)
            into.Character('0');
        into.Decimal(parts[i]);
    }
}

// Pads to two digits but does not cut: a value of 100 or more is written in full.
void PutTwoDigits(TraceLine& into, unsigned value) {
    if (value < 10)
        into.Character('0');
    into.Decimal(value);
}

// A critical error gets a line of its own before the call's.
void NoteCritical(uint16_t error) {
    // Callers hand over the error without looking at success first, so this range decides whether
    // a line is written. They call it before trace::End, which is what puts this line ahead of the
    // call's own.
    if (error >= msdos::kFirstCriticalError && error <= msdos::kHardwareFailure)
        trace::WriteCritical(error);
}

void PutFound(const SearchRecord& record) {
    TraceLine& into = trace::Result();
    const char* name = reinterpret_cast<const char*>(&record.Name);
    // The longest 8.3 name has 12 characters, so column 13 lines up the attributes of successive
    // finds.
    into.Dos(name).Column(13);
    into.Hex(record.Attributes, 2).Text("  ").Decimal(record.Size).Text(" bytes  ");
    // The same unpacking as in PutStamp, without the raw words in hex.
    const uint16_t date = static_cast<uint16_t>(record.TimeStamp >> 16);
    const uint16_t time = static_cast<uint16_t>(record.TimeStamp);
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

// The program's search record, noted by SetTransferArea when it traces, and null until then. The
// memory stays the program's and has to remain valid while searches are traced, because
// PutSearchResult reads it after the call.
SearchRecord* transferArea;

void PutSearchResult(msdos::Status found) {
    // The record is read on success alone; after a failed search it may still hold an earlier
    // find. With no record known, a success shows as "ok".
    if (found.Ok() && transferArea != nullptr)
        PutFound(*transferArea);
    else
        PutStatus(found);
}

} // namespace


namespace msdos {

void WriteCharacter(uint8_t character) {
    // Characters come singly and are gathered for the trace, with no Begin and End for each one.
    if (host::tracing) [[unlikely]]
        trace::GatherCharacter(character);
    untraced::WriteCharacter(character);
}

void SelectDrive(uint8_t drive) {
    // With the trace off, the flag is tested and the call passed on, and nothing of the trace is
    // touched. The other functions that write a full line begin the same way.
    if (!host::tracing) [[likely]]
        return untraced::SelectDrive(drive);
    // Passed and Result belong to the line that Begin starts and End finishes, so they are used
    // between the two.
    trace::Begin(kSelectDrive);
    trace::Passed().Text("drive ").Decimal(drive).Text(" = ");
    PutDrive(trace::Passed(), drive);
    // The call returns nothing, so the drive is read before and after it to learn whether the
    // choice was taken.
    const uint8_t before = untraced::CurrentDrive();
    untraced::SelectDrive(drive);
    const uint8_t after = untraced::CurrentDrive();
    // With C: current, asking for drive 25 leaves 2 before and after and reads "current drive
    // stays C:". Asking for C: itself also changes nothing, but after equals drive, so it reads
    // "current drive C:".
    trace::Result().Text(after == before && after != drive ? "current drive stays " : "current drive ");
    PutDrive(trace::Result(), after);
    trace::Because(after == drive ? "no host call: the layer keeps the current drive"
                                  : "no host call: no such drive, the current one stays");
    trace::End();
}

uint8_t CurrentDrive() {
    if (!host::tracing) [[likely]]
        return untraced::CurrentDrive();
    trace::Begin(kCurrentDrive);
    const uint8_t drive = untraced::CurrentDrive();
    trace::Result().Decimal(drive).Text(" = ");
    PutDrive(trace::Result(), drive);
    trace::Because("no host call: the layer keeps the current drive");
    trace::End();
    return drive;
}

void SetTransferArea(void* area) {
    if (!host::tracing) [[likely]]
        return untraced::SetTransferArea(area);
    trace::Begin(kSetTransferArea);
    trace::Passed().Text("the program's SearchRecord");
    // A copy of the address for PutSearchResult. The cast relies on the program passing a
    // SearchRecord here; other memory would be misread as one when a find is printed.
    transferArea = static_cast<SearchRecord*>(area);
    untraced::SetTransferArea(area);
    trace::Because("no host call: the layer keeps where a search writes");
    trace::End();
}

Date GetDate() {
    if (!host::tracing) [[likely]]
        return untraced::GetDate();
    trace::Begin(kGetDate);
    const Date date = untraced::GetDate();
    static const char* const days[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    TraceLine& result = trace::Result();
    PutTwoDigits(result, date.day);
    result.Character('-');
    PutTwoDigits(result, date.month);
    // The weekday counts from 0 for Sunday; the remainder keeps the index inside the seven names
    // whatever value comes back.
    result.Character('-').Decimal(date.year).Text(", ").Text(days[date.dayOfWeek % 7]);
    trace::Because("no host call on a drive: the clock");
    trace::End();
    return date;
}

Time GetTime() {
    if (!host::tracing) [[likely]]
        return untraced::GetTime();
    trace::Begin(kGetTime);
    const Time time = untraced::GetTime();
    TraceLine& result = trace::Result();
    // All four parts are padded, so five past nine and 7.03 seconds reads 09:05:07.03.
    PutTwoDigits(result, time.hour);
    result.Character(':');
    PutTwoDigits(result, time.minute);
    result.Character(':');
    PutTwoDigits(result, time.second);
    result.Character('.');
    PutTwoDigits(result, time.hundredths);
    trace::Because("no host call on a drive: the clock");
    trace::End();
    return time;
}

Version GetVersion() {
    if (!host::tracing) [[likely]]
        return untraced::GetVersion();
    trace::Begin(kGetVersion);
    const Version version = untraced::GetVersion();
    trace::Result().Decimal(version.major).Character('.').Decimal(version.minor);
    trace::Because("no host call: the layer's fixed version");
    trace::End();
    return version;
}

DriveFigures GetDriveFigures(uint8_t drive) {
    if (!host::tracing) [[likely]]
        return untraced::GetDriveFigures(drive);
    trace::Begin(kGetDriveFigures);
    PassDriveFromOne(trace::Passed(), drive);
    const DriveFigures figures = untraced::GetDriveFigures(drive);
    TraceLine& result = trace::Result();
    // Failure is marked in sectorsPerCluster itself, as the figures carry no error code. The other
    // fields are left off the line then, and there is no error to hand to NoteCritical.
    if (figures.sectorsPerCluster == kInvalidDriveSectors) {
        result.Hex(figures.sectorsPerCluster, 4).Text(": no such drive or not ready");
    } else {
        // The free space is counted in clusters too. 1000 clusters of 4 x 512 are 2,048,000 bytes
        // in all, and 250 free ones are 512,000.
        result.Decimal(figures.totalClusters).Text(" clusters of ").Decimal(figures.sectorsPerCluster);
        result.Text(" x ").Decimal(figures.bytesPerSector).Text(", ").Decimal(figures.freeClusters);
        result.Text(" free");
    }
    trace::End();
    return figures;
}

Status MakeDirectory(const char* path) {
    if (!host::tracing) [[likely]]
        return untraced::MakeDirectory(path);
    trace::Begin(kMakeDirectory);
    // The name is written down before the call, so the line shows what was asked for even when the
    // call fails.
    PassName(trace::Passed(), path);
    const Status made = untraced::MakeDirectory(path);
    PutStatus(made);
    NoteCritical(made.Error());
    trace::End();
    return made;
}

Status RemoveDirectory(const char* path) {
    if (!host::tracing) [[likely]]
        return untraced::RemoveDirectory(path);
    trace::Begin(kRemoveDirectory);
    PassName(trace::Passed(), path);
    const Status removed = untraced::RemoveDirectory(path);
    PutStatus(removed);
    NoteCritical(removed.Error());
    trace::End();
    return removed;
}

Status ChangeDirectory(const char* path) {
    if (!host::tracing) [[likely]]
        return untraced::ChangeDirectory(path);
    trace::Begin(kChangeDirectory);
    // The order matters most here: success changes the very directory the name is relative to. SUB
    // passed from the root of C: has to show "in C:\", not the directory just entered.
    PassName(trace::Passed(), path);
    const Status changed = untraced::ChangeDirectory(path);
    PutStatus(changed);
    NoteCritical(changed.Error());
    trace::End();
    return changed;
}

Result<uint16_t> CreateFile(const char* name, uint16_t attributes) {
    if (!host::tracing) [[likely]]
        return untraced::CreateFile(name, attributes);
    trace::Begin(kCreateFile);
    PassName(trace::Passed(), name);
    trace::Passed().Text(", attributes ");
    // Four digits, because the program passes a whole word; bits in its high byte show as well.
    PutAttributes(trace::Passed(), attributes, 4);
    const Result<uint16_t> created = untraced::CreateFile(name, attributes);
    // The value is a handle on success alone, so the error is tested before either is printed.
    if (created.Ok())
        trace::Result().Text("handle ").Decimal(created.Value());
    else
        PutError(trace::Result(), created.Error());
    NoteCritical(created.Error());
    trace::End();
    return created;
}

Result<uint16_t> OpenFile(const char* name, uint8_t access) {
    if (!host::tracing) [[likely]]
        return untraced::OpenFile(name, access);
    trace::Begin(kOpenFile);
    PassName(trace::Passed(), name);
    // The access byte holds the access code in its low bits and the sharing mode from bit 4 up:
    // 42h is access 2 with sharing mode 4. It is printed raw, so a code that OpenFile refuses can
    // be read off the line.
    trace::Passed().Text(", access ").Hex(access, 2);
    const Result<uint16_t> opened = untraced::OpenFile(name, access);
    if (opened.Ok())
        trace::Result().Text("handle ").Decimal(opened.Value());
    else
        PutError(trace::Result(), opened.Error());
    NoteCritical(opened.Error());
    trace::End();
    return opened;
}

Status CloseHandle(uint16_t handle) {
    if (!host::tracing) [[likely]]
        return untraced::CloseHandle(handle);
    trace::Begin(kCloseHandle);
    trace::Passed().Text("handle ").Decimal(handle);
    const Status closed = untraced::CloseHandle(handle);
    // The handle number may be given out again after this, so a later line with the same number
    // can mean another file.
    PutStatus(closed);
    NoteCritical(closed.Error());
    trace::End();
    return closed;
}

Result<uint16_t> ReadHandle(uint16_t handle, void* data, uint16_t count) {
    if (!host::tracing) [[likely]]
        return untraced::ReadHandle(handle, data, count);
    trace::Begin(kReadHandle);
    // The count asked for stands here and the count delivered in the result. The bytes themselves
    // are not put on the line.
    trace::Passed().Text("handle ").Decimal(handle).Text(", ").Decimal(count).Text(count == 1 ? " byte"
                                                                                              : " bytes");
    const Result<uint16_t> read = untraced::ReadHandle(handle, data, count);
    // Fewer bytes than asked for, down to 0 at the end of the file, are still a success and show
    // as a count.
    if (read.Ok())
        trace::Result().Decimal(read.Value()).Text(" bytes read");
    else
        PutError(trace::Result(), read.Error());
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
    // A count of 0 sets the end of the file at the current position, so "0 bytes written" can
    // stand for a file cut short or extended. A full disk shows as a count below the one passed,
    // not as an error.
    const Result<uint16_t> written = untraced::WriteHandle(handle, data, count);
    if (written.Ok())
        trace::Result().Decimal(written.Value()).Text(" bytes written");
    else
        PutError(trace::Result(), written.Error());
    NoteCritical(written.Error());
    trace::End();
    return written;
}

Status DeleteFile(const char* name) {
    if (!host::tracing) [[likely]]
        return untraced::DeleteFile(name);
    trace::Begin(kDeleteFile);
    PassName(trace::Passed(), name);
    // The file may still be open under a handle: the entry goes, and later lines can go on using
    // that handle.
    const Status erased = untraced::DeleteFile(name);
    PutStatus(erased);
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
    // From the start the offset is unsigned and can pass 2 GB. From the other origins it is
    // signed, so FFFFFFF6h reads -10.
    if (origin == kFromStart)
        passed.Decimal(offset);
    else
        passed.Decimal(int32_t(offset));
    // The origin is a byte from the program, so it is checked before it picks a text. An unknown
    // one is still passed on, and the host's side decides the answer.
    passed.Text(origin <= kFromEnd ? origins[origin] : " from an unknown origin");
    const Result<uint32_t> moved = untraced::MovePointer(handle, origin, offset);
    // The new position counts from the start of the file, whatever origin was passed.
    if (moved.Ok())
        trace::Result().Text("position ").Decimal(moved.Value());
    else
        PutError(trace::Result(), moved.Error());
    NoteCritical(moved.Error());
    trace::End();
    return moved;
}

Result<uint16_t> GetAttributes(const char* name) {
    if (!host::tracing) [[likely]]
        return untraced::GetAttributes(name);
    trace::Begin(kGetAttributes);
    PassName(trace::Passed(), name);
    const Result<uint16_t> read = untraced::GetAttributes(name);
    // Attributes and error use separate fields of the result; on failure the value means nothing
    // and is not printed.
    if (read.Ok())
        PutAttributes(trace::Result().Text("attributes "), read.Value(), 4);
    else
        PutError(trace::Result(), read.Error());
    NoteCritical(read.Error());
    trace::End();
    return read;
}

Status SetAttributes(const char* name, uint16_t attributes) {
    if (!host::tracing) [[likely]]
        return untraced::SetAttributes(name, attributes);
    trace::Begin(kSetAttributes);
    PassName(trace::Passed(), name);
    // These are the bits asked for, not those the file ends up with: a request with the Directory
    // bit is printed in full and then refused with kAccessDenied.
    PutAttributes(trace::Passed().Text(", attributes "), attributes, 4);
    const Status set = untraced::SetAttributes(name, attributes);
    PutStatus(set);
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
    // The buffer is the program's own, and its content counts on success alone; after a failure it
    // is not read.
    if (got.Ok())
        trace::Result().Quoted(directory);
    else
        PutError(trace::Result(), got.Error());
    trace::Because(got.Ok() ? "no host call: the layer keeps the current directories"
                            : "no host call: no such drive");
    trace::End();
    return got;
}

void Terminate(uint8_t returnCode) {
    // The closing line is written first, since the program ends in the call below.
    if (host::tracing) [[unlikely]]
        trace::WriteEnd(returnCode);
    untraced::Terminate(returnCode);
}

Status FindFirst(const char* pattern, uint16_t attributes) {
    if (!host::tracing) [[likely]]
        return untraced::FindFirst(pattern, attributes);
    trace::Begin(kFindFirst);
    // The pattern is placed like a file name: *.TXT without a directory is searched for in the
    // current one, and the line says which.
    PassName(trace::Passed(), pattern);
    PutAttributes(trace::Passed().Text(", mask "), attributes, 4);
    const Status found = untraced::FindFirst(pattern, attributes);
    // The find is read from the program's record, which the call has just filled, so this cannot
    // be moved before it.
    PutSearchResult(found);
    NoteCritical(found.Error());
    trace::End();
    return found;
}

Status FindNext() {
    if (!host::tracing) [[likely]]
        return untraced::FindNext();
    trace::Begin(kFindNext);
    // The call takes no arguments: the search goes on from what FindFirst left, so no pattern can
    // be shown here.
    trace::Passed().Text("the search in the SearchRecord");
    const Status found = untraced::FindNext();
    PutSearchResult(found);
    // Asked after the call, when its host calls have reported themselves. If there were any, those
    // lines explain the result and no reason is added.
    if (!trace::HostLinesWritten())
        trace::Because("no host call: the rest of what 4Eh read holds no more");
    NoteCritical(found.Error());
    trace::End();
    return found;
}

Status RenameFile(const char* from, const char* to) {
    if (!host::tracing) [[likely]]
        return untraced::RenameFile(from, to);
    // Both places are worked out before the renaming, to see whether one directory can serve for
    // the two names.
    const Place fromPlace = PlaceOf(from), toPlace = PlaceOf(to);
    trace::Begin(kRenameFile);
    TraceLine& passed = trace::Passed();
    // When both names are relative on the same drive, the directory is written once: A.TXT to
    // B.TXT in C:\WORK. If one name has a full path or another drive, each name carries its own
    // place, as a shared ending would be wrong for one of them.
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
    // The value is a packed stamp with the date in the high word; PutStamp takes it as it is.
    if (got.Ok())
        PutStamp(trace::Result(), got.Value());
    else
        PutError(trace::Result(), got.Error());
    NoteCritical(got.Error());
    trace::End();
    return got;
}

Status SetFileTime(uint16_t handle, uint32_t stamp) {
    if (!host::tracing) [[likely]]
        return untraced::SetFileTime(handle, stamp);
    trace::Begin(kSetFileTime);
    // The stamp stands on the passed side, since the call returns a status alone. Its parts are
    // printed without a check of their range: a stamp of 0 reads 00-00-1980 00:00:00.
    PutStamp(trace::Passed().Text("handle ").Decimal(handle).Text(", "), stamp);
    const Status set = untraced::SetFileTime(handle, stamp);
    PutStatus(set);
    NoteCritical(set.Error());
    trace::End();
    return set;
}
} // namespace msdos
