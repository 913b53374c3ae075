// The words and the registers of a traced call.
#include "dosdiensten/trace/call_lines.h"

#include "dosdiensten/dos_numbers.h"

namespace dostrace {

namespace {

using msdos::CallRegisters;
using msdos::Register;

// The low half of a register word, such as AL of AX; the high half is taken with a shift by 8
// where it is needed.
uint8_t Low(uint16_t word) {
    return static_cast<uint8_t>(word & 0xFF);
}

// Takes the drive counted from 0, so callers whose number starts at 1 subtract one first.
void PutDrive(TraceLine& into, uint8_t letter) {
    into.Character(msdos::LetterOfDrive(letter)).Character(':');
}

// A drive number as 36h and 47h take it: 0 the current drive, 1 A:.
void PutDriveFromOne(TraceLine& into, uint8_t drive) {
    into.Text("drive ").Decimal(drive).Text(" = ");
    // 0 has to be caught before the subtraction, which would turn it into 255.
    if (drive == 0)
        into.Text("current");
    else
        PutDrive(into, static_cast<uint8_t>(drive - 1));
}

// Writes a null name as empty quotes. The place callback may be null and is called only for a name
// that exists.
void PutName(TraceLine& into, const void* name, PutPlace place) {
    const char* text = static_cast<const char*>(name);
    into.Quoted(text != nullptr ? text : "");
    if (place != nullptr && text != nullptr)
        place(into, text);
}

// Pads to two digits; a longer value, such as a year, is written whole.
void PutTwoDigits(TraceLine& into, unsigned value) {
    if (value < 10)
        into.Character('0');
    into.Decimal(value);
}

// Declared ahead because PutStamp uses it.
void PutDateAndTime(TraceLine& into, uint16_t date, uint16_t time);

// Shows both raw words before their decoded form, so a stamp with odd parts can still be checked
// bit by bit.
void PutStamp(TraceLine& into, uint16_t date, uint16_t time) {
    into.Hex(date, 4).Character(' ').Hex(time, 4).Text(" = ");
    PutDateAndTime(into, date, time);
}

void PutDateAndTime(TraceLine& into, uint16_t date, uint16_t time) {
    // In the order they are written: day, month, year, hour, minute, second. The words 58B1h and
    // 6DAFh give 17-05-2024 13:45:30.
    const unsigned parts[6] = {date & 31u,         (date >> 5) & 15u, 1980u + (date >> 9),
                               (time >> 11) & 31u, (time >> 5) & 63u, (time & 31u) * 2};
    for (int i = 0; i < 6; ++i) {
        // Each separator goes before its part: a dash before month and year, a blank before the
        // hour, a colon before minute and second.
        if (i > 0)
            into.Character(i < 3 ? '-' : i == 3 ? ' ' : ':');
        PutTwoDigits(into, parts[i]);
    }
}

// As the record holds it: the name in its 13 places, the attribute byte, the size, the time stamp.
void PutFound(TraceLine& into, const SearchRecord& record) {
    // The column is counted from where the entry begins, so the attributes line up whatever text
    // stands before it.
    const size_t start = into.Characters();
    // Reads the name as zero-terminated text, the form in which the platform writes it. After
    // FinishSearchStep the first byte would be the count, so the record must be shown before that.
    into.Dos(reinterpret_cast<const char*>(&record.Name)).Column(start + 13);
    into.Hex(record.Attributes, 2).Text("  ").Decimal(record.Size).Text(" bytes  ");
    PutDateAndTime(into, static_cast<uint16_t>(record.TimeStamp >> 16), static_cast<uint16_t>(record.TimeStamp));
}

// Whether the name is relative and on the same drive as the other, for one " in" for both.
bool SamePlace(const char* from, const char* to) {
    // A name without a drive gives kDriveCount, which stands for no drive named. Two such names
    // match each other, but "A:X" and "X" do not, even if A: is the current drive.
    auto drive = [](const char* name) {
        return name[0] != 0 && name[1] == ':' ? msdos::DriveOfLetter(static_cast<uint8_t>(name[0])) : msdos::kDriveCount;
    };
    auto relative = [](const char* name) {
        // The first character is tested before the second, so an empty name is not read past its
        // zero.
        const char* rest = name[0] != 0 && name[1] == ':' ? name + 2 : name;
        return rest[0] != '\\';
    };
    return relative(from) && relative(to) && drive(from) == drive(to);
}

// Both kinds of DS:DX pointer share one name; what they point to matters only in PutRegister.
const char* RegisterName(Register r) {
    switch (r) {
    case Register::AL:
        return "AL";
    case Register::AH:
        return "AH";
    case Register::AX:
        return "AX";
    case Register::BX:
        return "BX";
    case Register::CH:
        return "CH";
    case Register::CL:
        return "CL";
    case Register::CX:
        return "CX";
    case Register::DH:
        return "DH";
    case Register::DL:
        return "DL";
    case Register::DX:
        return "DX";
    case Register::CxDx:
        return "CX:DX";
    case Register::DxAx:
        return "DX:AX";
    case Register::DxCx:
        return "DX:CX";
    case Register::DsDxText:
    case Register::DsDxData:
        return "DS:DX";
    case Register::EsDiText:
        return "ES:DI";
    case Register::DsSiText:
        return "DS:SI";
    case Register::None:
        break;
    }
    return "";
}

// Writes one register with its value. The flag given tells whether the registers are those before
// the call and makes a difference only for DS:SI.
void PutRegister(TraceLine& into, Register r, const CallRegisters& registers, bool given) {
    // For a pointer the dash written here is completed by the ">" of its case below, giving
    // DS:DX-> and so on; a plain register gets an equals sign.
    into.Text(RegisterName(r)).Character(msdos::IsPointer(r) ? '-' : '=');
    switch (r) {
    case Register::AL:
        into.Hex(Low(registers.ax), 2);
        break;
    case Register::AH:
        into.Hex(registers.ax >> 8, 2);
        break;
    case Register::CH:
        into.Hex(registers.cx >> 8, 2);
        break;
    case Register::CL:
        into.Hex(Low(registers.cx), 2);
        break;
    case Register::DH:
        into.Hex(registers.dx >> 8, 2);
        break;
    case Register::DL:
        into.Hex(Low(registers.dx), 2);
        break;
    case Register::AX:
        into.Hex(registers.ax, 4);
        break;
    case Register::BX:
        into.Hex(registers.bx, 4);
        break;
    case Register::CX:
        into.Hex(registers.cx, 4);
        break;
    case Register::DX:
        into.Hex(registers.dx, 4);
        break;
    // Pairs are written with the high word first, as their names say.
    case Register::CxDx:
        into.Hex(registers.cx, 4).Character(':').Hex(registers.dx, 4);
        break;
    case Register::DxAx:
        into.Hex(registers.dx, 4).Character(':').Hex(registers.ax, 4);
        break;
    case Register::DxCx:
        into.Hex(registers.dx, 4).Character(':').Hex(registers.cx, 4);
        break;
    case Register::DsDxText:
    case Register::EsDiText: {
        const char* text = static_cast<const char*>(r == Register::EsDiText ? registers.esdi : registers.dsdx);
        into.Character('>').Quoted(text != nullptr ? text : "");
        break;
    }
    case Register::DsSiText:
        // Before the call DS:SI points to a buffer still to be filled, so its contents must not be
        // read as text; afterwards it holds the zero-terminated answer.
        if (given)
            into.Text(">buffer");
        else
            into.Character('>').Quoted(registers.dssi != nullptr ? static_cast<const char*>(registers.dssi) : "");
        break;
    // Raw data need not end with a zero, so its contents are not quoted.
    case Register::DsDxData:
        into.Text(">buffer");
        break;
    case Register::None:
        break;
    }
}

} // namespace

void PutError(TraceLine& into, uint16_t error) {
    into.Text("error ").Decimal(error);
    // A number without a known name is left to stand alone.
    if (const char* name = msdos::ErrorName(error))
        into.Character(' ').Text(name);
}

// The value comes first in hexadecimal, so that bits without a name in the table still show. The
// names follow, the first after a blank and the others joined with a plus.
void PutAttributes(TraceLine& into, uint16_t attributes, int digits) {
    into.Hex(attributes, digits);
    bool first = true;
    for (const msdos::NumberName& bit : msdos::kAttributeNames) {
        if ((attributes & bit.number) == 0)
            continue;
        into.Text(first ? " " : "+").Text(bit.name);
        first = false;
    }
}

// Describes in words what the program hands to the call, read from the registers that the function
// uses. A function without a case here adds nothing. The place callback is passed on to PutName
// for the functions that take a file or directory name.
void PutPassed(TraceLine& into, uint16_t function, const CallRegisters& in, PutPlace place) {
    using namespace msdos;
    switch (function) {
    case kSelectDrive:
        // This function counts drives from 0, unlike the two below, where 0 means the current
        // drive.
        into.Text("drive ").Decimal(Low(in.dx)).Text(" = ");
        PutDrive(into, Low(in.dx));
        break;
    case kSetTransferArea:
        into.Text("the program's SearchRecord");
        break;
    case kGetDriveFigures:
    case kGetCurrentDirectory:
        PutDriveFromOne(into, Low(in.dx));
        break;
    case kMakeDirectory:
    case kRemoveDirectory:
    case kChangeDirectory:
    case kDeleteFile:
    case kGetAttributes:
        PutName(into, in.dsdx, place);
        break;
    case kCreateFile:
    case kSetAttributes:
        PutName(into, in.dsdx, place);
        // The label is written while the argument is evaluated, and Text returns the line, so it
        // stands before the attributes.
        PutAttributes(into.Text(", attributes "), in.cx, 4);
        break;
    case kOpenFile:
        PutName(into, in.dsdx, place);
        into.Text(", access ").Hex(Low(in.ax), 2);
        break;
    case kFindFirst:
        PutName(into, in.dsdx, place);
        PutAttributes(into.Text(", mask "), in.cx, 4);
        break;
    case kFindNext:
        into.Text("the search in the SearchRecord");
        break;
    case kCloseHandle:
    case kGetFileTime:
        into.Text("handle ").Decimal(in.bx);
        break;
    case kReadHandle:
    case kWriteHandle:
        into.Text("handle ").Decimal(in.bx).Text(", ").Decimal(in.cx).Text(in.cx == 1 ? " byte" : " bytes");
        break;
    case kMovePointer: {
        static const char* const origins[3] = {" from the start", " from the current position", " from the end"};
        // CX holds the high word and DX the low word of the distance.
        const uint32_t offset = uint32_t(in.cx) << 16 | in.dx;
        const uint8_t origin = Low(in.ax);
        into.Text("handle ").Decimal(in.bx).Text(", ");
        // From the start the distance is unsigned; from the other origins it may go backwards, so
        // FFFFh:FFF6h is shown as -10.
        if (origin == kFromStart)
            into.Decimal(offset);
        else
            into.Decimal(static_cast<int32_t>(offset));
        // The comparison guards the table of three against an origin that the program passed
        // wrongly.
        into.Text(origin <= kFromEnd ? origins[origin] : " from an unknown origin");
        break;
    }
    case kSetFileTime:
        // DX holds the date and CX the time, the order in which PutStamp takes them.
        PutStamp(into.Text("handle ").Decimal(in.bx).Text(", "), in.dx, in.cx);
        break;
    case kRenameFile: {
        const char* from = static_cast<const char*>(in.dsdx);
        const char* to = static_cast<const char*>(in.esdi);
        // When both names are relative and on the same drive, the place is written once, after the
        // second name; otherwise each name gets its own.
        if (from != nullptr && to != nullptr && SamePlace(from, to)) {
            into.Quoted(from).Text(" to ");
            PutName(into, to, place);
        } else {
            PutName(into, from, place);
            into.Text(" to ");
            PutName(into, to, place);
        }
        break;
    }
    default:
        break;
    }
}

// Describes the outcome in words, from the registers after the call and, where they do not tell
// enough, from what was observed afterwards.
void PutResult(TraceLine& into, uint16_t function, const CallRegisters& out, const Afterwards& after) {
    using namespace msdos;
    // The carry flag counts only for functions whose table entry says they report through it. The
    // test stands before the cases because AX then holds an error and not a result.
    if (RegistersOf(function).carry && out.carry) {
        PutError(into, out.ax);
        return;
    }
    switch (function) {
    case kSelectDrive:
        // This call reports no error, so success is seen by comparing the drive now current with
        // the one in DL.
        into.Text(after.currentDrive == Low(out.dx) ? "current drive " : "current drive stays ");
        PutDrive(into, after.currentDrive);
        break;
    case kCurrentDrive:
        into.Decimal(Low(out.ax)).Text(" = ");
        PutDrive(into, Low(out.ax));
        break;
    case kGetDate: {
        static const char* const days[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                            "Thursday", "Friday", "Saturday"};
        // DL holds the day, DH the month, CX the year and AL the day of the week.
        PutTwoDigits(into, Low(out.dx));
        into.Character('-');
        PutTwoDigits(into, out.dx >> 8);
        // The remainder keeps an unexpected value in AL inside the table of seven names.
        into.Character('-').Decimal(out.cx).Text(", ").Text(days[Low(out.ax) % 7]);
        break;
    }
    case kGetTime:
        // CH holds the hour, CL the minute, DH the second and DL the hundredths.
        PutTwoDigits(into, out.cx >> 8);
        into.Character(':');
        PutTwoDigits(into, Low(out.cx));
        into.Character(':');
        PutTwoDigits(into, out.dx >> 8);
        into.Character('.');
        PutTwoDigits(into, Low(out.dx));
        break;
    case kGetVersion:
        // The major number is in the low half: AX 0005h is version 5.0.
        into.Decimal(Low(out.ax)).Character('.').Decimal(out.ax >> 8);
        break;
    case kGetDriveFigures:
        // Failure shows here as a special value in AX and not in the carry flag; the other
        // registers then hold no figures and are left out.
        if (out.ax == kInvalidDriveSectors) {
            into.Hex(out.ax, 4).Text(": no such drive or not ready");
            break;
        }
        // DX counts the clusters, AX the sectors in one, CX the bytes in a sector and BX the free
        // clusters: 2847 x 1 x 512 is a disk of 1457664 bytes.
        into.Decimal(out.dx).Text(" clusters of ").Decimal(out.ax).Text(" x ").Decimal(out.cx);
        into.Text(", ").Decimal(out.bx).Text(" free");
        break;
    case kCreateFile:
    case kOpenFile:
        into.Text("handle ").Decimal(out.ax);
        break;
    case kReadHandle:
        into.Decimal(out.ax).Text(" bytes read");
        break;
    case kWriteHandle:
        into.Decimal(out.ax).Text(" bytes written");
        break;
    case kMovePointer:
        // DX is the high word: 0001h:0000h is position 65536.
        into.Text("position ").Decimal(uint32_t(out.dx) << 16 | out.ax);
        break;
    case kGetAttributes:
        PutAttributes(into.Text("attributes "), out.cx, 4);
        break;
    case kGetCurrentDirectory:
        into.Quoted(out.dssi != nullptr ? static_cast<const char*>(out.dssi) : "");
        break;
    case kGetFileTime:
        PutStamp(into, out.dx, out.cx);
        break;
    case kFindFirst:
    case kFindNext:
        // The entry found lies in the transfer area and not in a register; without a known area
        // only the success can be told.
        if (after.area != nullptr)
            PutFound(into, *after.area);
        else
            into.Text("ok");
        break;
    // Writes nothing, where the default would write "ok".
    case kSetTransferArea:
        break;
    default:
        into.Text("ok");
        break;
    }
}

void PutRegistersIn(TraceLine& into, uint16_t function, const CallRegisters& in) {
    const msdos::FunctionRegisters& use = msdos::RegistersOf(function);
    // A number above FFh includes the subfunction in AL, so the whole of AX is shown.
    if (function > 0xFF)
        into.Text("AX=").Hex(function, 4);
    else
        into.Text("AH=").Hex(function, 2);
    // Unused places in the table's list hold None and are passed over.
    for (Register r : use.in)
        if (r != Register::None)
            PutRegister(into.Character(' '), r, in, true);
}

// Returns whether anything was written, which is false for a function with neither a carry result
// nor output registers.
bool PutRegistersOut(TraceLine& into, uint16_t function, const CallRegisters& out) {
    const msdos::FunctionRegisters& use = msdos::RegistersOf(function);
    bool any = false;
    if (use.carry) {
        into.Text(out.carry ? "CF=1" : "CF=0");
        any = true;
        // On an error only AX has a meaning, so the function's usual output registers are not
        // shown.
        if (out.carry) {
            into.Text(" AX=").Hex(out.ax, 4);
            return true;
        }
    }
    for (Register r : use.out) {
        if (r == Register::None)
            continue;
        // The blank goes only between entries, since the line may start with a register when there
        // is no carry result.
        if (any)
            into.Character(' ');
        PutRegister(into, r, out, false);
        any = true;
    }
    return any;
}

} // namespace dostrace
