// proef: tries the services a program of one's own is made of. It writes ten records to PROEF.DAT,
// reads two back from record 3, shows the file's length and time stamp and sets the stamp to
// 1 January 2000 12:00; then today's date and time, the version of MS-DOS, its arguments, the value of PROEF
// in the environment, and the double of a number typed.

#include "dosdiensten/console.h"
#include "dosdiensten/files.h"
#include "dosdiensten/program.h"
#include "dosdiensten/search.h"
#include "dosdiensten/system.h"

// ProgramMain runs from top to bottom and hands results on through these globals. Records goes out
// to the file and Terug takes what comes back, while Tijdstempel holds the packed stamp and Delen
// its separate parts. The helpers only format: they print straight to the console, and
// ToonTijdstempel also overwrites Delen. The file part depends on its order, since position,
// length and stamp are asked of Bestand while it is open.
FileVariable Bestand;
uint8_t Records[10][8];
uint8_t Terug[2][8];
uint32_t Tijdstempel;
DateAndTime Delen;
CalendarDate Vandaag;
ClockTime Nu;
DosVersionNumber Versie;
BoundedString<126> Argument;
BoundedString<126> Antwoord;
BoundedString<PathLength> Waarde;
int32_t Getal;

// Takes 0 for Sunday up to 6 for Saturday. Saturday is the default branch, so a number above 6
// also gives "zaterdag".
TextView Dag(uint16_t nummer) {
    switch (nummer) {
    case 0:
        return "zondag";
    case 1:
        return "maandag";
    case 2:
        return "dinsdag";
    case 3:
        return "woensdag";
    case 4:
        return "donderdag";
    case 5:
        return "vrijdag";
    default:
        return "zaterdag";
    }
}

// Pads to at least two digits: 7 shows as 07, 12 as 12. A larger number is shown whole.
void TweeCijfers(uint16_t waarde) {
    if (waarde < 10)
        WriteText("0");
    WriteNumber(waarde);
}

void ToonDatum(uint16_t dag, uint16_t maand, uint16_t jaar) {
    TweeCijfers(dag);
    WriteText("-");
    TweeCijfers(maand);
    WriteText("-");
    WriteNumber(jaar);
}

// Unpacks into the global Delen, so whatever the caller had there is lost.
void ToonTijdstempel(TextView wat, uint32_t stempel) {
    SplitTimeStamp(stempel, Delen);
    WriteText(wat);
    ToonDatum(Delen.Day, Delen.Month, Delen.Year);
    WriteText(" ");
    TweeCijfers(Delen.Hour);
    WriteText(":");
    TweeCijfers(Delen.Minute);
    WriteText(":");
    TweeCijfers(Delen.Second);
    EndLine();
    CheckIo();
}

// The reference to an array of eight makes the compiler refuse a buffer of another size. The
// length is passed along because a record has no terminating zero.
TextView Tekst(const uint8_t (&record)[8]) {
    return TextView(record, 8);
}

void ProgramMain() {
    ClearScreen();
    for (uint8_t i = 0; i < 10; ++i) {
        // Nine places: eight characters and the terminating zero, which the copy leaves out. The
        // last character is then replaced by the digit of i, so i = 3 gives "Record 3". This holds
        // one digit, enough for 0 to 9.
        const char naam[9] = "Record 0";
        for (uint8_t k = 0; k < 8; ++k)
            Records[i][k] = static_cast<uint8_t>(naam[k]);
        Records[i][7] = static_cast<uint8_t>('0' + i);
    }
    BindName(Bestand, "PROEF.DAT");
    // The record size of 8 is the unit for the calls that follow: 10 blocks are 80 bytes, and
    // record 3 starts at byte 24.
    CreateFile(Bestand, 8);
    CheckIo();
    WriteBlocks(Bestand, Records, 10);
    CheckIo();
    SeekRecord(Bestand, 3);
    CheckIo();
    // Records count from 0, so this fetches "Record 3" and "Record 4" and leaves the position at
    // record 5.
    ReadBlocks(Bestand, Terug, 2);
    CheckIo();
    WriteText("Vanaf record 3 gelezen: ");
    WriteText(Tekst(Terug[0]));
    WriteText(", ");
    WriteText(Tekst(Terug[1]));
    EndLine();
    CheckIo();
    WriteText("Lengte: ");
    WriteNumber(FileLength(Bestand));
    WriteText(" records, positie: record ");
    WriteNumber(FilePosition(Bestand));
    EndLine();
    CheckIo();

    GetFileTime(Bestand, Tijdstempel);
    CheckIo();
    ToonTijdstempel("Tijdstempel: ", Tijdstempel);
    // Delen can be reused here because the old stamp's parts have already been printed.
    Delen = {2000, 1, 1, 12, 0, 0};
    PackTimeStamp(Delen, Tijdstempel);
    SetFileTime(Bestand, Tijdstempel);
    CheckIo();
    // Closing and reopening before the second GetFileTime makes the stamp shown the one that
    // outlasted the close.
    CloseFile(Bestand);
    CheckIo();
    // Has to be set before the OpenFile it is meant for. In DOS's open call 0 means reading only,
    // which is enough to ask for the stamp.
    OpenAccessMode = 0;
    OpenFile(Bestand, 8);
    CheckIo();
    GetFileTime(Bestand, Tijdstempel);
    CheckIo();
    CloseFile(Bestand);
    CheckIo();
    ToonTijdstempel("Nieuw tijdstempel: ", Tijdstempel);

    GetDate(Vandaag);
    WriteText("Vandaag: ");
    WriteText(Dag(Vandaag.DayOfWeek));
    WriteText(" ");
    ToonDatum(Vandaag.Day, Vandaag.Month, Vandaag.Year);
    EndLine();
    CheckIo();
    GetTime(Nu);
    WriteText("Tijd: ");
    TweeCijfers(Nu.Hour);
    WriteText(":");
    TweeCijfers(Nu.Minute);
    WriteText(":");
    TweeCijfers(Nu.Second);
    WriteText(",");
    TweeCijfers(Nu.Hundredths);
    EndLine();
    CheckIo();
    GetDosVersion(Versie);
    WriteText("MS-DOS versie ");
    WriteNumber(Versie.Major);
    WriteText(".");
    // A minor number of 0 shows as 00, so version 5.0 reads "5.00".
    TweeCijfers(Versie.Minor);
    EndLine();
    CheckIo();

    WriteText("Argumenten: ");
    WriteNumber(ArgumentCount());
    EndLine();
    CheckIo();
    // Runs from 0 up to and including the count, so one line more than the count appears, and
    // argument 0 is shown even when the count is 0.
    for (uint16_t Nummer = 0; Nummer <= ArgumentCount(); ++Nummer) {
        GetArgument(Nummer, Argument);
        WriteText("  ");
        WriteNumber(Nummer);
        WriteText(": ");
        WriteText(Argument);
        EndLine();
        CheckIo();
    }

    WriteText("PROEF in de omgeving: ");
    if (GetEnvironment("PROEF", Waarde))
        WriteText(Waarde);
    else
        WriteText("(niet gezet)");
    EndLine();
    CheckIo();

    WriteText("Geef een getal: ");
    ReadLine(Antwoord);
    CheckIo();
    // The parse result is tested first, so Getal is used only after a successful parse. The limits
    // keep the doubling inside int32_t: 1073741823 gives 2147483646 and -1073741824 gives exactly
    // the lowest value, -2147483648.
    if (ParseNumber(Antwoord, Getal) != 0)
        WriteText("Dat is geen getal.");
    else if (Getal > 1073741823 || Getal < -1073741824)
        WriteText("Dat getal is te groot om te verdubbelen.");
    else {
        WriteText("Het dubbele is ");
        WriteNumber(Getal * 2);
    }
    EndLine();
    CheckIo();
    EndProgram(0);
}
