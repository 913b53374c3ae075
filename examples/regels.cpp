// regels: asks for a number from 1 to 20, writes that many lines to REGELS.TXT, then reads the file
// back and shows its lines.

#include "dosdiensten/console.h"
#include "dosdiensten/files.h"
#include "dosdiensten/program.h"

BoundedString<126> Antwoord;
int32_t Aantal;
FileVariable Bestand;
BoundedString<20> Regel;
BoundedString<11> Getal;
uint8_t Inhoud[512];
uint16_t Gelezen;

void ProgramMain() {
    ClearScreen();
    WriteText("Hoeveel regels (1 tot 20)? ");
    ReadLine(Antwoord);
    CheckIo();
    if (ParseNumber(Antwoord, Aantal) != 0 || Aantal < 1 || Aantal > 20) {
        WriteText("Dat is geen getal van 1 tot 20.");
        EndLine();
        CheckIo();
        EndProgram(1);
    }

    BindName(Bestand, "REGELS.TXT");
    CreateFile(Bestand, 1);
    CheckIo();
    for (int32_t Nummer = 1; Nummer <= Aantal; ++Nummer) {
        Regel = "Regel ";
        NumberToText(Nummer, 0, Getal);
        Regel.Append(Getal);
        Regel.Append('\r');
        Regel.Append('\n');
        WriteBlocks(Bestand, Regel.characters, Regel.length);
        CheckIo();
    }

    // Back to the start, and the whole file in one read.
    SeekRecord(Bestand, 0);
    CheckIo();
    ReadBlocks(Bestand, Inhoud, sizeof Inhoud, Gelezen);
    CheckIo();
    CloseFile(Bestand);
    CheckIo();
    WriteText("REGELS.TXT: ");
    WriteNumber(Gelezen);
    WriteText(" bytes, teruggelezen:");
    EndLine();
    CheckIo();
    Regel.Clear();
    for (uint16_t i = 0; i < Gelezen; ++i) {
        if (Inhoud[i] == '\n') {
            WriteText("  ");
            WriteText(Regel);
            EndLine();
            CheckIo();
            Regel.Clear();
        } else if (Inhoud[i] != '\r') {
            Regel.Append(Inhoud[i]);
        }
    }
    EndProgram(0);
}
