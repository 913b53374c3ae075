// The volume drives: opened and locked at set-up, closed at the end.
#include "dosdiensten/host/disk/volume_drives.h"

#include <errno.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>

#include <memory>
#include <string>

#include "dosdiensten/host/disk/drives.h"
#include "dosdiensten/host/disk/time_stamp.h"
#include "dosdiensten/host/disk/volume_store.h"
#include "dosdiensten/host/process/drive_ends.h"
#include "dosdiensten/host/trace/trace.h"
#include "dosdiensten/host/system/setup_failure.h"

namespace host {

namespace {

// Keeps one table entry per drive for the DOS drives that live in a FAT volume on an image file or
// block device. Mapping a drive opens its store and then the volume on it; a failure is kept as a
// reason in the entry and only later turned into the end of the run. DOS paths are then split into
// a drive's volume and the rest. The volumes report their sector work as trace lines, and a count
// of calls under way decides whether the end of the run closes the volumes or only flushes their
// stores.
struct VolumeDrive {
    bool mapped = false;
    std::string path;
    DeviceStore store;
    std::unique_ptr<fat::Volume> volume; // 512 KiB of cache: made once per drive, at set-up
    bool open = false;
    const char* reason = nullptr; // why it could not be opened
    int error = 0;
    bool layout = false; // the reason is the volume's: it holds no FAT volume that can be used
};

VolumeDrive volumeDrives[DriveCount];
// Raised and lowered by VolumeCallMark and read by CloseVolumes. The type is one that a signal
// handler can read whole, even when it interrupts the program.
volatile sig_atomic_t callsUnderWay = 0;
uint32_t linesTold = 0; // the trace's volume lines so far

uint32_t Now() {
    return DosTimeStampOf(time(nullptr));
}

// FileData, like a role without a case here, leaves the switch and gives "data".
const char* RoleName(fat::SectorRole role) {
    switch (role) {
    case fat::SectorRole::BootSector:
        return "boot sector";
    case fat::SectorRole::FsInfo:
        return "FSInfo";
    case fat::SectorRole::Fat:
        return "FAT";
    case fat::SectorRole::RootDirectory:
        return "root directory";
    case fat::SectorRole::Directory:
        return "directory";
    case fat::SectorRole::FileData:
        break;
    }
    return "data";
}

// The volume's work on its medium as lines of the trace, under the call that made it: the sectors
// read and written (a cluster's with its number), the FAT entries set, the directory slots written.
void TellTrace(void* context, const fat::VolumeEvent& event) {
    if (!tracing)
        return;
    const fat::Layout& layout = static_cast<const fat::Volume*>(context)->GetLayout();
    TraceLine what;
    // A FAT sector or a directory's is told by the entry set in it, not once more as a sector.
    if (event.kind == fat::VolumeEventKind::SectorWritten && event.role != fat::SectorRole::FileData &&
        event.role != fat::SectorRole::FsInfo)
        return;
    switch (event.kind) {
    case fat::VolumeEventKind::SectorRead:
    case fat::VolumeEventKind::SectorWritten:
        what.Text(event.kind == fat::VolumeEventKind::SectorRead ? "read" : "write").Text(" sector ").Decimal(event.sector);
        what.Text(" (").Text(RoleName(event.role));
        // Cluster numbering starts at 2 at the first data sector: with dataStart 100 and 4 sectors
        // per cluster, sector 109 gives 9 / 4 + 2 = 4. Sectors before dataStart belong to no
        // cluster, and the subtraction would wrap for them.
        if (event.sector >= layout.dataStart)
            what.Text(", cluster ").Decimal((event.sector - layout.dataStart) / layout.sectorsPerCluster + 2);
        what.Character(')');
        break;
    case fat::VolumeEventKind::FatEntrySet:
        what.Text("FAT[").Decimal(event.cluster).Text("]=").Hex(event.value, layout.type == fat::FatType::Fat32 ? 8 : 4);
        if (layout.fatCount > 1)
            what.Text(" in ").Decimal(layout.fatCount).Text(" copies");
        break;
    case fat::VolumeEventKind::SlotWritten:
        what.Text("entry in sector ").Decimal(event.sector).Text(" slot ").Decimal(event.slot);
        if (event.value == fat::kDeletedMark)
            what.Text(" freed (E5h)");
        break;
    }
    // Counted only for events that really give a line, since VolumeCallMark compares this count to
    // see whether its call told anything.
    ++linesTold;
    trace::NoteVolumeSlow(what);
}

bool IsFileOrDevice(const char* path) {
    struct stat status;
    return stat(path, &status) == 0 && (S_ISREG(status.st_mode) || S_ISBLK(status.st_mode));
}

} // namespace

// False means the path was refused. True means only that the drive is mapped: when the store or
// the volume fails to open, the entry keeps its reason with open still false, for
// EndOnVolumeFailures. An earlier mapping of the drive is dropped first, so it is gone even when
// the new path is refused.
bool MapVolumeDrive(uint8_t drive, const char* path) {
    ForgetVolumeDrive(drive);
    if (drive >= DriveCount)
        return false;
    std::string file = path;
    uint8_t partition = 0;
    if (!IsFileOrDevice(path)) {
        // PATH:N, partition N of the disk PATH, where nothing of the name PATH:N itself exists.
        size_t length = file.size();
        // "disk.img:2" gives partition 2 of "disk.img". At least one character must stand before
        // the colon; the length test comes first because the indexes would wrap on a shorter text.
        if (length < 3 || file[length - 2] != ':' || file[length - 1] < '1' || file[length - 1] > '4')
            return false;
        partition = static_cast<uint8_t>(file[length - 1] - '0');
        file.resize(length - 2);
        struct stat status;
        // If something does exist under the full name, a directory for example, it is not
        // reinterpreted as a partition.
        if (stat(path, &status) == 0 || !IsFileOrDevice(file.c_str()))
            return false;
    }
    VolumeDrive& entry = volumeDrives[drive];
    entry.mapped = true;
    entry.path = path;
    if (int error = entry.store.Open(file.c_str()); error != 0) {
        entry.reason = error == EAGAIN ? "in use by another run (locked)" : "cannot be opened for reading and writing";
        // For a lock the reason text says it all, so no errno is kept with it.
        entry.error = error == EAGAIN ? 0 : error;
        entry.layout = false;
        return true;
    }
    // ForgetVolumeDrive leaves the volume object in place, so a drive mapped again reuses it and
    // its cache memory.
    if (entry.volume == nullptr)
        entry.volume = std::make_unique<fat::Volume>();
    entry.volume->SetClock(Now);
    // TellTrace casts this raw pointer back to the volume; it stays valid because the entry owns
    // the volume and does not replace it.
    entry.volume->Listen(tracing ? fat::VolumeListener{TellTrace, entry.volume.get()} : fat::VolumeListener{});
    if (fat::LayoutResult opened = entry.volume->Open(entry.store, partition); !opened.Ok()) {
        entry.reason = opened.reason;
        entry.layout = true;
        entry.store.Close();
        return true;
    }
    entry.open = true;
    drive_ends::HandOver({CloseVolumes, SyncVolumes});
    return true;
}

void ForgetVolumeDrive(uint8_t drive) {
    if (drive >= DriveCount)
        return;
    VolumeDrive& entry = volumeDrives[drive];
    // The volume is closed before its store, as it works on the medium through that store.
    if (entry.open)
        (void)entry.volume->CloseAll();
    entry.store.Close();
    entry.mapped = false;
    entry.open = false;
    entry.reason = nullptr;
    entry.error = 0;
    entry.path.clear();
}

// Goes by drive letter, so the lowest failed drive is told first, as in "drive C: disk.img: in use
// by another run (locked)".
void EndOnVolumeFailures() {
    for (uint8_t drive = 0; drive < DriveCount; ++drive) {
        const VolumeDrive& entry = volumeDrives[drive];
        if (!entry.mapped || entry.open)
            continue;
        std::string what = "drive ";
        what += static_cast<char>('A' + drive);
        what += ": " + entry.path + ": ";
        if (entry.layout)
            what += "no FAT volume that can be used: ";
        what += entry.reason;
        EndOnSetUpFailure(what.c_str(), entry.error);
    }
}

// Null for a number out of range, a drive that does not exist and one without an open volume; the
// range is tested before the table is indexed.
fat::Volume* VolumeOfDrive(uint8_t drive) {
    if (drive >= DriveCount || !DriveExists(drive) || !volumeDrives[drive].open)
        return nullptr;
    return volumeDrives[drive].volume.get();
}

VolumePath VolumeOfPath(const char* dosPath) {
    uint8_t drive = CurrentDriveNumber();
    const char* below = dosPath;
    if (dosPath[0] != 0 && dosPath[1] == ':') {
        // Clearing the case bit makes "c:" drive 2 just like "C:". Whatever is still no letter
        // gives no volume and hands back the whole path, prefix included.
        uint8_t letter = static_cast<uint8_t>(dosPath[0] & ~msdos::kLowerCaseBit);
        if (letter < 'A' || letter > 'Z')
            return {nullptr, 0, dosPath, ""};
        drive = static_cast<uint8_t>(letter - 'A');
        below = dosPath + 2;
    }
    fat::Volume* volume = VolumeOfDrive(drive);
    return {volume, drive, below, volume != nullptr ? CurrentDirectoryDos(drive) : ""};
}

void CloseVolumes() {
    // A call under way may have left the volume's work half done, so the volume itself is not
    // entered again; only the stores are flushed.
    if (callsUnderWay != 0) {
        SyncVolumes();
        return;
    }
    for (VolumeDrive& entry : volumeDrives)
        if (entry.open)
            (void)entry.volume->CloseAll();
}

void SyncVolumes() {
    for (VolumeDrive& entry : volumeDrives)
        if (entry.store.IsOpen())
            (void)entry.store.Flush();
}

// Remembers the line count at the start of a call; the destructor finds it unchanged when the
// volume told nothing in between.
VolumeCallMark::VolumeCallMark() : linesBefore_(linesTold) {
    callsUnderWay = callsUnderWay + 1;
}

VolumeCallMark::~VolumeCallMark() {
    callsUnderWay = callsUnderWay - 1;
    if (tracing && linesTold == linesBefore_) {
        TraceLine what;
        what.Text("nothing read or written: the sectors it needs are in the cache");
        trace::NoteVolumeSlow(what);
    }
}

} // namespace host
