#pragma once

// A DOS machine for one test: DOSBox without a window, drive C: a FAT image written and read with
// mtools (a partitioned FAT16 hard disk, or a 1.44 MB FAT12 floppy disk), drive D: a directory
// holding the .COM files, KEYRUN.COM and what it leaves. Each run types its keys through KEYRUN.COM
// and brings back the screen and the exit code.

#include "support/files.h"

#include <stdint.h>

#include <optional>
#include <string>
#include <vector>

namespace dostest {

// What a scenario puts on drive C:, the same on the image and in the Linux program's drive directory.
struct Entry {
    std::string path; // below the root, in DOS form and capitals: "TEST\\BESTAND.TXT"
    bool directory = false;
    std::string content;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0; // year 0: now
    unsigned attributes = 0;                                            // ReadOnly, Hidden, SystemFile
};

// One entry made at this host path: a directory, or a file with its content; its time where it has
// one; this attribute word in user.DOSATTRIB where it is not 0. False where the attribute cannot be
// kept.
bool MakeOnHost(const std::string& path, const Entry& entry, unsigned attributes);

// The entries a scenario is made of: a directory; a file with its content, changed now; a file of a
// size, changed at a given local time.
inline Entry DirectoryEntry(const std::string& path) {
    Entry entry;
    entry.path = path;
    entry.directory = true;
    return entry;
}

inline Entry FileEntry(const std::string& path, const std::string& content, unsigned attributes = 0) {
    Entry entry;
    entry.path = path;
    entry.content = content;
    entry.attributes = attributes;
    return entry;
}

inline Entry DatedFileEntry(const std::string& path, size_t size, int year, int month, int day, int hour,
                            int minute, int second, unsigned attributes = 0) {
    Entry entry = FileEntry(path, std::string(size, 'x'), attributes);
    entry.year = year;
    entry.month = month;
    entry.day = day;
    entry.hour = hour;
    entry.minute = minute;
    entry.second = second;
    return entry;
}

// Keys as both builds receive them: BIOS key words for DOS, terminal bytes for Linux.
class Keys {
  public:
    Keys& Text(const std::string& text);
    Keys& Enter();
    Keys& Backspace();
    Keys& Escape();
    Keys& Control(char letter); // Ctrl-A .. Ctrl-Z
    Keys& ArrowUp();
    Keys& FunctionKey(int number);                      // F1 .. F4
    Keys& Cp437(uint8_t code, const std::string& utf8); // a character of code 80h-FFh
    Keys& Break(); // Ctrl-Break on the PC, the interrupt key of the terminal

    struct Key {
        uint16_t word;        // scan code high, character low; 0000h is Ctrl-Break
        std::string terminal; // empty for Break
    };
    const std::vector<Key>& List() const { return keys_; }

  private:
    Keys& Add(uint16_t word, std::string terminal);
    std::vector<Key> keys_;
};

struct DosScreen {
    std::vector<std::string> rows;   // 25 rows in UTF-8, trailing blanks removed
    std::vector<uint8_t> attributes; // 2000 cells
    int cursorRow = 0, cursorColumn = 0;
    std::string Dump() const;
};

struct DosRun {
    bool ran = false;    // the result file was written
    std::string failure; // why not, with DOSBox's output
    int exitCode = -1;
    int endKind = -1;     // 0 normal, 1 Ctrl-C, 2 critical error
    bool starved = false; // waited for a key after the keys ran out (and then got Ctrl-Break)
    int keysLeft = 0;
    int vectorsChanged = 0;
    int mode = 0, columns = 0,
        rows = 0; // the display after the run // bits 0-3: vectors 00h, 1Bh, 23h, 24h not as before the run
    DosScreen screen;     // after the program ended
    DosScreen waitScreen; // when it first waited with no key left (starved only)
    std::string registers; // KEYRUN.COM's records of the int 21h calls (option R), 70 bytes each
};

struct RunRequest {
    std::string program; // "DIRLIJST.COM" on drive D:, or with its drive: "C:\\DIRLIJST.COM"
    Keys keys;
    std::string standardOutputFile = {}; // on drive D:, e.g. "OUT.TXT"; empty: none
    std::string options = {}; // KEYRUN.COM's: Mhh mode, L 50 rows, Ahh attribute, B Ctrl-Break while writing,
                              // R the int 21h calls recorded
    std::string directory = {}; // the current directory of C: for the run; empty: the root
    bool withoutDriveC = false; // C: not mounted; the program runs with D: current
    std::string tail = {};      // the program's command tail, its blank in front: " A.TXT B.TXT"
    std::vector<std::pair<std::string, std::string>> environment = {}; // SET before the run
};

// The two layouts of drive C: that DOSBox 0.74 mounts as FAT, both made by tools/fat-image.
enum class DiskLayout {
    HardDisk, // FAT16 in one partition from sector 63 of a 32 MiB disk
    Floppy,   // a 1.44 MB FAT12 floppy disk, the volume from its first sector
};

class DosMachine {
  public:
    explicit DosMachine(DiskLayout layout = DiskLayout::HardDisk);
    DosMachine(const DosMachine&) = delete;
    DosMachine& operator=(const DosMachine&) = delete;

    void Put(const std::vector<Entry>& entries);
    // A program from elsewhere put beside the project's own on drive D:.
    void AddProgram(const std::string& path);
    // Runs the programs one after another in one DOSBox session, drive C: current at its root
    // (unless the first request runs without C:).
    std::vector<DosRun> Run(const std::vector<RunRequest>& requests);
    DosRun Run(const RunRequest& request) { return Run(std::vector<RunRequest>{request}).at(0); }
    // DOSBox started in a folder with that folder's own dosbox.conf, whose autoexec makes drive C:
    // and makes it current; the programs run there one after another (a program named with a drive,
    // "C:\\DIRLIJST.COM", is taken from it).
    std::vector<DosRun> RunInFolder(const std::string& folder, const std::vector<RunRequest>& requests);

    // Drive C: read back through mtools.
    bool ExistsOnC(const std::string& path) const;
    std::optional<std::string> ReadFromC(const std::string& path) const;
    std::optional<std::string> ReadFromD(const std::string& name) const;
    uint64_t FreeBytesOnC() const; // as mtools counts them

    const std::string& Image() const { return image_; }
    DiskLayout Layout() const { return layout_; }

  private:
    std::vector<DosRun> RunWith(const std::string& startIn, const std::string& configuration,
                                std::string commands, const std::vector<RunRequest>& requests);
    std::string Mtools(const std::string& command, int* status = nullptr) const;
    std::string Partition() const;

    DiskLayout layout_;
    testfiles::ScratchDirectory scratch_;
    std::string image_;
    std::string driveD_;
    int runs_ = 0;
};

// The geometry of the hard-disk image: 65 cylinders, 16 heads, 63 sectors, one partition from
// sector 63.
constexpr const char* imageGeometry = "512,63,16,65";
// Where the volume of an image of this layout begins, in bytes.
uint64_t VolumeOffset(DiskLayout layout);
// The volume of an image as mtools addresses it: "IMAGE@@OFFSET", or the image itself.
std::string MtoolsVolume(const std::string& image, DiskLayout layout);

std::string Quote(const std::string& text); // for the shell
// What a shell command writes to standard output; empty when it cannot run.
std::string CommandOutput(const std::string& command);

} // namespace dostest
