// dirlijst: lists the ordinary files of the current directory, one line each with name, size and the
// date and time of the last change.

#include "dosdiensten/console.h"
#include "dosdiensten/program.h"
#include "dosdiensten/search.h"

BoundedString<PathLength> Zoekpatroon;
SearchRecord Zoekresultaat;
DateAndTime DatumTijd;
uint8_t Teller;

namespace {

// The parts joined by the separator, each of at most four digits and at least two.
void VoegDelenSamen(BoundedStringRef resultaat, const uint16_t (&delen)[3], uint8_t scheiding) {
    resultaat.Clear();
    for (uint8_t i = 0; i < 3; ++i) {
        BoundedString<4> deel;
        NumberToText(delen[i], 0, deel);
        if (deel.length == 1) {
            BoundedString<4> metNul;
            metNul.Assign("0");
            metNul.Append(deel.View());
            deel = metNul;
        }
        resultaat.Append(deel.View());
        if (i < 2)
            resultaat.Append(scheiding);
    }
}

} // namespace

BoundedString<10> DatumTekst(uint16_t dag, uint16_t maand, uint16_t jaar) {
    BoundedString<10> resultaat;
    VoegDelenSamen(resultaat, {dag, maand, jaar}, '-');
    for (uint8_t teller = resultaat.length; teller < 10; ++teller)
        resultaat.Append(' ');
    return resultaat;
}

BoundedString<8> TijdTekst(uint16_t uur, uint16_t minuut, uint16_t seconde) {
    BoundedString<8> resultaat;
    VoegDelenSamen(resultaat, {uur, minuut, seconde}, ':');
    return resultaat;
}

void ProgramMain() {
    ClearScreen();
    Zoekpatroon = "*.*";
    FindFirst(Zoekpatroon, 0, Zoekresultaat);
    if (LastDosError != 0) {
        WriteText("Geen bestanden in directory.");
        EndLine();
        CheckIo();
    }
    while (LastDosError == 0) {
        for (Teller = Zoekresultaat.Name.length; Teller <= 12; ++Teller)
            Zoekresultaat.Name.Append(' ');
        SplitTimeStamp(Zoekresultaat.TimeStamp, DatumTijd);
        WriteText(Zoekresultaat.Name);
        WriteText("   ");
        WriteNumber(Zoekresultaat.Size, 10);
        WriteText("  ");
        WriteText(DatumTekst(DatumTijd.Day, DatumTijd.Month, DatumTijd.Year));
        WriteText("  ");
        WriteText(TijdTekst(DatumTijd.Hour, DatumTijd.Minute, DatumTijd.Second));
        EndLine();
        CheckIo();
        FindNextEntry(Zoekresultaat);
    }
    EndProgram(0);
}
