// kenmerk: lists every entry of the current directory, hidden and system files and directories
// included, each with its attribute letters: R read-only, H hidden, S system, V volume label,
// D directory, A archive, and a dash for a bit that is not set. Then the number of entries.

#include "dosdiensten/console.h"
#include "dosdiensten/program.h"
#include "dosdiensten/search.h"

BoundedString<PathLength> Zoekpatroon;
SearchRecord Zoekresultaat;
BoundedString<6> Letters;
int32_t Aantal;

const uint8_t Bits[6] = {ReadOnly, Hidden, SystemFile, VolumeLabel, Directory, Archive};
const char Namen[7] = "RHSVDA";

void ProgramMain() {
    ClearScreen();
    Zoekpatroon = "*.*";
    // A hidden or system file or a directory is found only when the mask asks for it.
    FindFirst(Zoekpatroon, Hidden | SystemFile | Directory, Zoekresultaat);
    while (LastDosError == 0) {
        Letters.Clear();
        for (uint8_t i = 0; i < 6; ++i)
            Letters.Append((Zoekresultaat.Attributes & Bits[i]) != 0 ? Namen[i] : '-');
        // The name, then the letters right-aligned in the field up to column 20.
        WriteText(Zoekresultaat.Name);
        WriteText(Letters, 20 - Zoekresultaat.Name.length);
        EndLine();
        CheckIo();
        Aantal = Aantal + 1;
        FindNextEntry(Zoekresultaat);
    }
    WriteText("Aantal namen: ");
    WriteNumber(Aantal);
    EndLine();
    CheckIo();
    EndProgram(0);
}
