// schijfdemo: walks through the disk, directory and file services on drive C: and shows what each
// step does.

#include "dosdiensten/console.h"
#include "dosdiensten/files.h"
#include "dosdiensten/paths.h"
#include "dosdiensten/program.h"
#include "dosdiensten/search.h"

// Takes one file through its whole life in a directory of its own: made, written, renamed, hidden
// and erased, after which the directory goes too. ToonBestanden lists the current directory
// between the steps, so the effect of each change can be seen. Bestand stands for the file
// throughout, while Bestandsnaam is the text shown and is replaced along the way. The steps lean
// on each other and cannot be reordered freely.
BoundedString<PathLength> Directorynaam;
BoundedString<PathLength> Bestandsnaam;
FileVariable Bestand;
BoundedString<255> Tekst;
uint16_t Attribuut;
BoundedString<DirPartLength> Dir;
BoundedString<NamePartLength> Naam;
BoundedString<ExtPartLength> Ext;

// LastDosError carries the state of the search: FindFirst sets it, and FindNextEntry ends the loop
// by making it nonzero. The console calls in between must leave it alone. When nothing is found
// the loop is skipped and only the message appears.
void ToonBestanden(uint16_t attribuutmasker) {
    SearchRecord Zoekresultaat;
    FindFirst("*.*", attribuutmasker, Zoekresultaat);
    if (LastDosError != 0)
        WriteText("Geen bestanden.");
    else
        WriteText("Bestanden :");
    EndLine();
    CheckIo();
    while (LastDosError == 0) {
        WriteText(Zoekresultaat.Name);
        EndLine();
        CheckIo();
        FindNextEntry(Zoekresultaat);
    }
    EndLine();
    CheckIo();
}

void ProgramMain() {
    ClearScreen();

    WriteText("De capaciteit van de hard disk = :");
    // DOS numbers drives from 1 for A:, so 3 is C:.
    WriteNumber(DriveCapacity(3), 0);
    WriteText(" bytes");
    EndLine();
    CheckIo();

    WriteText("Vrije schijfruimte  :");
    WriteNumber(DriveFreeSpace(3), 0);
    WriteText(" bytes");
    EndLine();
    CheckIo();

    Directorynaam = "C:\\Test ";
    Bestandsnaam = "BESTAND.DAT";

    // TakeIoError instead of CheckIo lets the demo go on when the directory cannot be made, as
    // after an earlier run that left it behind. The ChangeDirectory below is checked with CheckIo.
    MakeDirectory(Directorynaam);
    if (TakeIoError() == 0) {
        WriteText("Er is een directory ");
        WriteText(Directorynaam);
        WriteText(" gemaakt");
    } else {
        WriteText("De directory ");
        WriteText(Directorynaam);
        WriteText(" bestaat al");
    }
    EndLine();
    CheckIo();

    Tekst = "Dit is tekst voor in het bestand.";

    // Must come before CreateFile, because BESTAND.DAT has no path and lands in the current
    // directory.
    ChangeDirectory(Directorynaam);
    CheckIo();

    BindName(Bestand, Bestandsnaam);
    // With a record size of 1 the block count is a byte count, so Tekst.length writes exactly the
    // 33 characters of the text.
    CreateFile(Bestand, 1);
    CheckIo();
    WriteBlocks(Bestand, Tekst.characters, Tekst.length);
    CheckIo();
    CloseFile(Bestand);
    CheckIo();

    WriteText(Bestandsnaam);
    WriteText(" op schijf gezet");
    EndLine();
    CheckIo();

    ToonBestanden(0);

    OpenFile(Bestand, 128);
    CheckIo();

    Bestandsnaam = "BESTAND.TXT";
    // No BindName follows, so the attribute calls and EraseFile below count on Bestand going along
    // with the new name.
    RenameFile(Bestand, Bestandsnaam);
    CheckIo();
    WriteText("Bestand is veranderd in ");
    WriteText(Bestandsnaam);
    EndLine();
    CheckIo();

    ToonBestanden(0);

    // The full path is needed for the next step: a bare BESTAND.TXT has no directory for FSplit to
    // put in Dir.
    Bestandsnaam = FExpand(Bestandsnaam);
    WriteText("Na aanroepen van FExpand staat in Bestandsnaam:");
    WriteText(Bestandsnaam);
    EndLine();
    CheckIo();
    EndLine();
    CheckIo();

    FSplit(Bestandsnaam, Dir, Naam, Ext);
    WriteText("Na aanroep FSplit staat in Dir :");
    WriteText(Dir);
    WriteText(" In Naam staat :");
    WriteText(Naam);
    WriteText(" In Ext : ");
    WriteText(Ext);
    EndLine();
    CheckIo();

    ApplyAttributes(Bestand, Hidden);
    WriteText(Bestandsnaam);
    WriteText(" is verborgen.");
    EndLine();
    CheckIo();

    // DOS returns hidden files only when the mask asks for them, so BESTAND.TXT is absent here and
    // present in the listing with Hidden below.
    ToonBestanden(0);

    WriteText("Met het juiste attribuut naar FindFirst");
    EndLine();
    CheckIo();

    ToonBestanden(Hidden);

    ReadAttributes(Bestand, Attribuut);
    WriteText("De waarde van Hidden = ");
    WriteNumber(Attribuut, 0);
    EndLine();
    CheckIo();

    EraseFile(Bestand);
    CheckIo();

    ToonBestanden(0);

    // DOS does not remove the current directory or one that still holds files, hence first the
    // erase, then the step up, then the removal.
    ChangeDirectory("..");
    CheckIo();
    RemoveDirectory(Directorynaam);
    CheckIo();

    WaitForEnter();
    CheckIo();

    EndProgram(0);
}
