// testbestand: opens TEST.DAT in the current directory and reports its size, or creates it.

#include "dosdiensten/console.h"
#include "dosdiensten/files.h"
#include "dosdiensten/program.h"
#include "dosdiensten/search.h"

// A directory search decides between creating and opening, and also supplies the name and size
// that are shown. Both branches leave Bestand open, so the wait for Enter and the close are
// shared.
BoundedString<PathLength> Bestandsnaam;
FileVariable Bestand;
SearchRecord Zoekresultaat;

void ProgramMain() {
    ClearScreen();
    Bestandsnaam = "TEST.DAT";
    BindName(Bestand, Bestandsnaam);
    // Searching first avoids CreateFile on an existing file, which would empty it. Zoekresultaat
    // is filled in only when LastDosError is 0, so only that branch reads it.
    FindFirst(Bestandsnaam, ReadOnly, Zoekresultaat);
    if (LastDosError != 0) {
        CreateFile(Bestand, 128);
        CheckIo();
        WriteText("Nieuw bestand gemaakt");
        EndLine();
        CheckIo();
    } else {
        OpenFile(Bestand, 128);
        CheckIo();
        WriteText("Bestand gevonden en geopend :");
        WriteText(Zoekresultaat.Name);
        WriteText("  = ");
        WriteNumber(Zoekresultaat.Size, 0);
        WriteText(" bytes groot.");
        EndLine();
        CheckIo();
    }
    WaitForEnter();
    CheckIo();
    CloseFile(Bestand);
    CheckIo();
    EndProgram(0);
}
