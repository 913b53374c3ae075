// kopie: copies the file its first argument names to the one its second names, KOPIE A.TXT B.TXT:
// in records of one byte, 4096 at a time; the copy keeps the time stamp of the original. Then it
// says how many bytes it copied.

#include "dosdiensten/console.h"
#include "dosdiensten/files.h"
#include "dosdiensten/paths.h"
#include "dosdiensten/program.h"
#include "dosdiensten/system.h"

BoundedString<PathLength> Bron;
BoundedString<PathLength> Doel;
FileVariable Origineel;
FileVariable Kopie;
uint8_t Buffer[4096];
uint16_t Gelezen;
uint32_t Tijdstempel;
int32_t Gekopieerd;

void Stop(TextView melding) {
    WriteText(melding);
    EndLine();
    CheckIo();
    EndProgram(1);
}

void ProgramMain() {
    ClearScreen();
    if (ArgumentCount() != 2)
        Stop("Gebruik: KOPIE BRON DOEL");
    GetArgument(1, Bron);
    GetArgument(2, Doel);
    // The copy is made anew: a file copied onto itself would be empty before it was read.
    BoundedString<PathLength> VolBron = FExpand(Bron);
    BoundedString<PathLength> VolDoel = FExpand(Doel);
    bool Zelfde = VolBron.length == VolDoel.length;
    for (uint8_t i = 0; Zelfde && i < VolBron.length; ++i)
        Zelfde = VolBron.characters[i] == VolDoel.characters[i];
    if (Zelfde)
        Stop("Een bestand kan niet op zichzelf gekopieerd worden.");

    BindName(Origineel, Bron);
    OpenAccessMode = 0; // reading only: a read-only file is copied too
    OpenFile(Origineel, 1);
    CheckIo();
    BindName(Kopie, Doel);
    CreateFile(Kopie, 1);
    CheckIo();
    do {
        ReadBlocks(Origineel, Buffer, sizeof Buffer, Gelezen);
        CheckIo();
        WriteBlocks(Kopie, Buffer, Gelezen);
        CheckIo();
        Gekopieerd = Gekopieerd + Gelezen;
    } while (Gelezen == sizeof Buffer);
    GetFileTime(Origineel, Tijdstempel);
    CheckIo();
    SetFileTime(Kopie, Tijdstempel);
    CheckIo();
    CloseFile(Kopie);
    CheckIo();
    CloseFile(Origineel);
    CheckIo();

    WriteNumber(Gekopieerd);
    WriteText(" bytes gekopieerd van ");
    WriteText(Bron);
    WriteText(" naar ");
    WriteText(Doel);
    EndLine();
    CheckIo();
    EndProgram(0);
}
