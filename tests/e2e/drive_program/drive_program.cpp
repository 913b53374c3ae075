// A program of the tests' own that calls the disk services on drive C:, as DRIVE names it:
// - `after enter`: waits for Enter, then names entries of C: in each way a program can, by absolute
//   and by relative names, one row each: what it did and the error number it got ("open C:\X.TXT 0");
// - `searches`: 32 searches that each end with error 18, then an open of C:\A.TXT;
// - `open`: the open alone.
// The exit code is the open's error number for the last two (0: it worked), else 0.

#include <stdlib.h>
#include <string.h>

#include <initializer_list>

#include "dosdiensten/console.h"
#include "dosdiensten/files.h"
#include "dosdiensten/program.h"
#include "dosdiensten/search.h"

namespace {

TextView Text(const char* text) {
    return TextView(reinterpret_cast<const uint8_t*>(text), static_cast<uint16_t>(strlen(text)));
}

void Row(const char* what, const char* name, uint16_t error) {
    WriteText(Text(what));
    WriteText(" ");
    WriteText(Text(name));
    WriteText(" ");
    WriteNumber(error);
    EndLine();
    CheckIo();
}

FileVariable File;
SearchRecord Record;

void NameEverything() {
    for (const char* name : {"C:\\X.TXT", "SUB\\Y.TXT", "Y.TXT"}) {
        BindName(File, Text(name));
        OpenFile(File, 1);
        Row("open", name, TakeIoError());
        if (File.OpenState != FileState::Closed)
            CloseFile(File), TakeIoError();
        uint16_t attributes = 0;
        ReadAttributes(File, attributes);
        Row("attributes", name, LastDosError);
        FindFirst(Text(name), 0, Record);
        Row("search", name, LastDosError);
    }
    for (const char* pattern : {"C:\\*.*", "*.*", "C:\\SUB\\*.*"}) {
        FindFirst(Text(pattern), 0x10, Record);
        Row("search", pattern, LastDosError);
    }
    BindName(File, "C:\\NIEUW.TXT");
    CreateFile(File, 1);
    Row("create", "C:\\NIEUW.TXT", TakeIoError());
    if (File.OpenState != FileState::Closed)
        CloseFile(File), TakeIoError();
    BindName(File, "C:\\X.TXT");
    RenameFile(File, "C:\\Z.TXT");
    Row("rename", "C:\\X.TXT", TakeIoError());
    ApplyAttributes(File, 0x01);
    Row("set attributes", "C:\\X.TXT", LastDosError);
    EraseFile(File);
    Row("erase", "C:\\X.TXT", TakeIoError());
    MakeDirectory("C:\\NIEUW");
    Row("make", "C:\\NIEUW", TakeIoError());
    RemoveDirectory("C:\\SUB\\LEEG");
    Row("remove", "C:\\SUB\\LEEG", TakeIoError());
    ChangeDirectory("C:\\SUB");
    Row("change", "C:\\SUB", TakeIoError());
}

uint16_t OpenAfterSearches(int searches) {
    for (int search = 0; search < searches; ++search)
        FindFirst("C:\\*.BAT", 0, Record);
    BindName(File, "C:\\A.TXT");
    OpenFile(File, 1);
    return TakeIoError();
}

} // namespace

void ProgramMain() {
    const char* what = getenv("DRIVE");
    if (what == nullptr)
        what = "";
    if (strcmp(what, "after enter") == 0) {
        WriteText("Enter, dan alles op C:");
        EndLine();
        CheckIo();
        WaitForEnter();
        CheckIo();
        NameEverything();
        WriteText("klaar");
        EndLine();
        CheckIo();
        EndProgram(0);
    }
    const uint16_t error = OpenAfterSearches(strcmp(what, "searches") == 0 ? 32 : 0);
    Row("open", "C:\\A.TXT", error);
    EndProgram(static_cast<uint8_t>(error));
}
