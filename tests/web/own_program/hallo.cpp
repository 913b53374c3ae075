// A learner's own program for the lab page: asks a name, writes it into NAAM.TXT, reads it back.
#include "dosdiensten/console.h"
#include "dosdiensten/files.h"
#include "dosdiensten/program.h"

BoundedString<40> Naam;
BoundedString<79> Bestandsnaam;
FileVariable Bestand;

void ProgramMain() {
    ClearScreen();
    WriteText("Hoe heet je? ");
    CheckIo();
    ReadLine(Naam);
    CheckIo();
    Bestandsnaam = "NAAM.TXT";
    BindName(Bestand, Bestandsnaam);
    CreateFile(Bestand, 1);
    CheckIo();
    WriteBlocks(Bestand, Naam.characters, Naam.length);
    CheckIo();
    CloseFile(Bestand);
    CheckIo();
    WriteText("Dag ");
    WriteText(Naam);
    WriteText(", je naam staat in NAAM.TXT.");
    EndLine();
    CheckIo();
}
