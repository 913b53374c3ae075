// The exports of a program's module: the page starts a run, gives it its arguments and its disk,
// and reads the screen's cells from them.
#include "dosdiensten/web/run.h"

#include <string.h>

#include "dosdiensten/dos_numbers.h"
#include "dosdiensten/pc.h"
#include "dosdiensten/program.h"
#include "dosdiensten/upcalls.h"
#include "dosdiensten/web/drive.h"
#include "dosdiensten/web/page_imports.h"
#include "dosdiensten/web/page_watcher.h"

#define DOSDIENSTEN_EXPORT(name) extern "C" __attribute__((export_name(#name)))

namespace web {
namespace {

char tailText[msdos::kCommandTailLength + 1];
uint8_t tailLength;
char programPath[msdos::kPathBufferSize];              // a whole path, as FExpand gives one
char startDirectory[msdos::kDirectoryPathLength + 1]; // a path as 3Bh takes it
uint16_t calls;

// Asyncify's record of a paused run: where the saved stack is, and its end.
struct AsyncifyData {
    uint8_t* current;
    uint8_t* end;
};
alignas(16) uint8_t asyncifyStack[64 * 1024];
AsyncifyData asyncifyData{asyncifyStack, asyncifyStack + sizeof asyncifyStack};

} // namespace

uint8_t CommandTailOfRun(uint8_t (&tail)[msdos::kCommandTailLength]) {
    memcpy(tail, tailText, tailLength);
    return tailLength;
}

uint16_t ProgramPathOfRun(char* path, uint16_t room) {
    if (room == 0)
        return 0;
    const size_t length = strlen(programPath);
    const size_t kept = length < room - 1u ? length : room - 1u;
    memcpy(path, programPath, kept);
    path[kept] = 0;
    return static_cast<uint16_t>(kept);
}

uint16_t CallsSoFar() {
    return calls;
}

void CountCall() {
    ++calls;
}

void EndTheRun(uint8_t exitCode) {
    lab_end_run(exitCode);
    __builtin_unreachable();
}

} // namespace web

// The disk image's bytes, which the page fills before a run and keeps after it.
DOSDIENSTEN_EXPORT(lab_disk) uint8_t* LabDisk() {
    return web::diskBytes;
}
DOSDIENSTEN_EXPORT(lab_disk_size) uint32_t LabDiskSize() {
    return sizeof web::diskBytes;
}
// A new disk; the bytes from the start that are not all zeros.
DOSDIENSTEN_EXPORT(lab_format) uint32_t LabFormat() {
    return web::FormatDisk();
}

// Room for the page's texts, each with its size: the arguments (code page 437, at most
// kCommandTailLength bytes) and the program's path, each zero-terminated.
DOSDIENSTEN_EXPORT(lab_tail) char* LabTail() {
    return web::tailText;
}
DOSDIENSTEN_EXPORT(lab_tail_size) uint32_t LabTailSize() {
    return sizeof web::tailText;
}
DOSDIENSTEN_EXPORT(lab_program_path) char* LabProgramPath() {
    return web::programPath;
}
DOSDIENSTEN_EXPORT(lab_program_path_size) uint32_t LabProgramPathSize() {
    return sizeof web::programPath;
}
// The directory of drive C: the run starts in (DOS form, "GROOT" or "\\GROOT"), empty for the root.
DOSDIENSTEN_EXPORT(lab_start_directory) char* LabStartDirectory() {
    return web::startDirectory;
}
DOSDIENSTEN_EXPORT(lab_start_directory_size) uint32_t LabStartDirectorySize() {
    return sizeof web::startDirectory;
}
// The shape of the screen whose cells lab_present hands over.
DOSDIENSTEN_EXPORT(lab_screen_rows) uint32_t LabScreenRows() {
    return pc::kStandardShape.rows;
}
DOSDIENSTEN_EXPORT(lab_screen_columns) uint32_t LabScreenColumns() {
    return pc::kStandardShape.columns;
}
DOSDIENSTEN_EXPORT(lab_asyncify_data) web::AsyncifyData* LabAsyncifyData() {
    return &web::asyncifyData;
}

// The run itself: StartRun's steps on the drive in lab_disk. Returns only when the drive cannot be
// opened (1), when the start directory is none of it (2) or, through Asyncify, when the run pauses.
DOSDIENSTEN_EXPORT(lab_run) uint32_t LabRun(uint32_t watch) {
    web::tailText[sizeof web::tailText - 1] = 0;
    const size_t length = strlen(web::tailText);
    web::tailLength = static_cast<uint8_t>(length < msdos::kCommandTailLength ? length : msdos::kCommandTailLength);
    if (!web::OpenDrive())
        return 1;
    web::startDirectory[sizeof web::startDirectory - 1] = 0;
    if (web::startDirectory[0] != 0) {
        char directory[msdos::kCurrentDirectorySize];
        if (!web::Drive().ChangeDirectory("", web::startDirectory, directory).Ok())
            return 2;
        memcpy(web::CurrentDirectory(), directory, sizeof directory);
    }
    if (watch != 0)
        web::WatchCalls();
    StartServices();
    StartConsole();
    ProgramMain();
    EndProgram(0);
}

// Ctrl-Break from the page: acted on at the run's next output or key.
DOSDIENSTEN_EXPORT(lab_break) void LabBreak() {
    BreakPending = true;
}
