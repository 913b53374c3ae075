// Records read from a read-only file opened for reading only: with the count variable a short read
// gives the number of whole records; without it, the read past the end stops the run with 100.
#include "dosdiensten/console.h"
#include "dosdiensten/files.h"
#include "dosdiensten/program.h"

FileVariable Bestand;
uint8_t Buffer[16];
uint16_t Gelezen;

void ProgramMain() {
    ClearScreen();
    BindName(Bestand, "ALLEEN.TXT");
    OpenAccessMode = 0;
    OpenFile(Bestand, 4);
    CheckIo();
    ReadBlocks(Bestand, Buffer, 4, Gelezen);
    CheckIo();
    WriteText("Gelezen: ");
    WriteNumber(Gelezen);
    WriteText(" records: ");
    WriteText(TextView(Buffer, static_cast<uint16_t>(Gelezen * 4)));
    EndLine();
    CheckIo();
    SeekRecord(Bestand, 0);
    CheckIo();
    ReadBlocks(Bestand, Buffer, 3);
    CheckIo();
    WriteText("niet bereikt");
    EndLine();
    CheckIo();
}
