// KEYRUN.COM <program> <keys file> <result file> [options]: the DOS side of the test platform.
//
// Feeds the key words of the keys file (16-bit BIOS key words: scan code high, character low) into
// the BIOS keyboard buffer through int 16h AH=05h, topping the buffer up whenever the program asks the
// keyboard, since the buffer holds only 15. Runs the program (4B00h), takes its exit code (4Dh) and
// writes the result file: the text screen and cursor after the run, the exit code, and the screen at
// the moment the program first waited for a key that the file no longer had, and which of the
// vectors a program may take over it left changed.
//
// Options, one word: Mhh sets video mode hh (hexadecimal) before the run, L then loads the 8x8 font
// (50 rows on VGA), Ahh blanks the screen with attribute hh, B raises interrupt 1Bh at the program's first
// video call after it has taken that vector over: a Ctrl-Break while the program writes. A mode set here is
// put back to 3 after. R records every int 21h call the program makes (but 4Bh) into a file named as the
// result file with the extension REG: for each, 70 bytes: AX BX CX DX SI DI as given, 16 bytes at
// DS:DX and 16 at ES:DI as given, AX BX CX DX and the flags as they came back, 16 bytes at DS:SI
// after the call (4Ch's are as given only). A key word 0000h acts as Ctrl-Break does on the PC: the read returns it after
// interrupt 1Bh has been raised. When the keys run out, a Ctrl-Break follows, so a program waiting for a key
// always ends.

#include <stdint.h>

#include "dosdiensten/dos/registers.h"
#include "dosdiensten/dos/vectors.h"
#include "dosdiensten/program.h"

// The layout of the result file.
struct [[gnu::packed]] RunResult {
    uint8_t screen[8000]; // rows x columns cells from B800h, or B000h in mode 7
    uint8_t cursorRow;
    uint8_t cursorColumn;
    uint8_t exitCode;
    uint8_t endKind;    // 4Dh's AH: 0 normal, 1 Ctrl-C, 2 critical error, 3 resident
    uint16_t execError; // 0 when 4B00h started the program
    uint16_t keysLeft;  // key words never read: left in the file's list or in the BIOS buffer
    uint8_t starved;    // 1: the program waited for a key after the list was used up
    uint8_t waitCursorRow;
    uint8_t waitCursorColumn;
    uint8_t vectorsChanged; // bits 0-3: 00h, 1Bh, 23h, 24h differ after the run from before it
    uint8_t mode;
    uint8_t columns;
    uint8_t rows;
    uint8_t reserved;
    uint8_t waitScreen[8000];
};
static_assert(sizeof(RunResult) == 16016);

extern "C" {
dos::FarPointer OldInt16;
uint16_t QueueNext;
uint16_t QueueEnd;
uint8_t StarvedSeen;
uint8_t WaitCursor[2];
uint8_t WaitScreen[8000];
dos::FarPointer OldInt10;
uint16_t OriginalBreakSegment;
uint8_t BreakRequested;
void Hook10();
uint16_t SavedSS, SavedSP, ExecError;
void Hook16();
[[gnu::regparm(0)]] uint32_t ExecProgram(uint32_t path, uint32_t block);
dos::FarPointer OldInt21;
uint8_t Recording;
uint16_t RecordNext, RecordEnd, CurrentRecord;
void Hook21();
}

constexpr uint16_t kRecordSize = 70;
constexpr uint16_t kMostRecords = 256;
uint8_t Records[kRecordSize * kMostRecords];

uint16_t Keys[256];
RunResult Result;

asm(R"(
    .pushsection .text
    .code16
Hook16:
    cmp $0x00, %ah
    je 2f
    cmp $0x10, %ah
    je 2f
    cmp $0x01, %ah
    je 1f
    cmp $0x11, %ah
    je 1f
    ljmp *%cs:OldInt16
1:  call Refill
    ljmp *%cs:OldInt16
2:  call Refill
    push %ax
    mov $0x01, %ah
    pushf
    lcall *%cs:OldInt16
    pop %ax
    jnz 3f
    call Starved
3:  pushf
    lcall *%cs:OldInt16
    test %ax, %ax
    jnz 4f
    int $0x1b
    xor %ax, %ax
4:  iret

Refill:
    push %ax
    push %cx
    push %si
5:  mov %cs:QueueNext, %si
    cmp %cs:QueueEnd, %si
    jae 6f
    mov %cs:(%si), %cx
    mov $0x05, %ah
    pushf
    lcall *%cs:OldInt16
    test %al, %al
    jnz 6f
    addw $2, %cs:QueueNext
    jmp 5b
6:  pop %si
    pop %cx
    pop %ax
    ret

Starved:
    push %ax
    push %bx
    push %cx
    push %dx
    push %si
    push %di
    push %ds
    push %es
    cmpb $0, %cs:StarvedSeen
    jne 7f
    movb $1, %cs:StarvedSeen
    mov $0x03, %ah
    xor %bh, %bh
    push %bp
    int $0x10
    pop %bp
    mov %dh, %cs:WaitCursor
    mov %dl, %cs:WaitCursor+1
    push %cs
    pop %es
    mov $WaitScreen, %di
    xor %ax, %ax
    mov %ax, %ds
    mov $0xB800, %ax
    cmpb $7, 0x449
    jne 9f
    mov $0xB000, %ax
9:  mov %ax, %ds
    xor %si, %si
    mov $4000, %cx
    cld
    rep movsw
7:  xor %cx, %cx
    mov $0x05, %ah
    pushf
    lcall *%cs:OldInt16
    pop %es
    pop %ds
    pop %di
    pop %si
    pop %dx
    pop %cx
    pop %bx
    pop %ax
    ret

Hook10:
    cmpb $0, %cs:BreakRequested
    je 1f
    push %ax
    push %ds
    xor %ax, %ax
    mov %ax, %ds
    mov 0x6E, %ax
    cmp %cs:OriginalBreakSegment, %ax
    pop %ds
    pop %ax
    je 1f
    movb $0, %cs:BreakRequested
    int $0x1b
1:  ljmp *%cs:OldInt10

Hook21:
    cmpb $0, %cs:Recording
    je 1f
    cmp $0x4B, %ah
    je 1f
    push %bp
    mov %cs:RecordNext, %bp
    cmp %cs:RecordEnd, %bp
    jb 2f
    pop %bp
1:  ljmp *%cs:OldInt21
2:  mov %bp, %cs:CurrentRecord
    addw $70, %cs:RecordNext
    mov %ax, %cs:0(%bp)
    mov %bx, %cs:2(%bp)
    mov %cx, %cs:4(%bp)
    mov %dx, %cs:6(%bp)
    mov %si, %cs:8(%bp)
    mov %di, %cs:10(%bp)
    push %si
    push %di
    mov %dx, %si
    lea 12(%bp), %di
    call Record16
    pop %di
    push %di
    push %ds
    push %es
    pop %ds
    mov %di, %si
    lea 28(%bp), %di
    call Record16
    pop %ds
    pop %di
    pop %si
    pop %bp
    pushf
    lcall *%cs:OldInt21
    push %bp
    mov %cs:CurrentRecord, %bp
    mov %ax, %cs:44(%bp)
    mov %bx, %cs:46(%bp)
    mov %cx, %cs:48(%bp)
    mov %dx, %cs:50(%bp)
    pushf
    popw %cs:52(%bp)
    push %di
    lea 54(%bp), %di
    call Record16
    pop %di
    pop %bp
    lret $2

# Copies the 16 bytes at DS:SI to CS:DI, into the record. Keeps every register.
Record16:
    push %si
    push %di
    push %cx
    push %es
    push %cs
    pop %es
    mov $16, %cx
    cld
    rep movsb
    pop %es
    pop %cx
    pop %di
    pop %si
    ret

ExecProgram:
    pushal
    push %ds
    push %es
    mov %sp, %bp
    mov 40(%bp), %dx
    mov 44(%bp), %bx
    mov %ss, %cs:SavedSS
    mov %sp, %cs:SavedSP
    mov $0x4B00, %ax
    int $0x21
    cli
    mov %cs:SavedSS, %ss
    mov %cs:SavedSP, %sp
    sti
    movzwl %sp, %esp
    pop %es
    pop %ds
    jc 8f
    xor %ax, %ax
8:  mov %ax, %cs:ExecError
    popal
    movzwl %cs:ExecError, %eax
    retl
    .code16gcc
    .popsection
)");

namespace {

using dos::Interrupt21;
using dos::Near;
using dos::Registers;

struct [[gnu::packed]] ExecBlock {
    uint16_t environment;
    dos::FarPointer tail;
    dos::FarPointer fcb1;
    dos::FarPointer fcb2;
};

ExecBlock Block;
// The program's command tail: what follows KEYRUN.COM's fourth word, its blank in front.
uint8_t ProgramTail[128] = {0, '\r'};
char Words[4][80];

uint16_t OwnSegment() {
    uint16_t segment;
    asm("mov %%cs, %0" : "=r"(segment));
    return segment;
}

// The command tail at offset 80h of the program segment prefix: four words split at blanks, then
// the tail of the program.
void ReadArguments() {
    const uint8_t* tail;
    asm("" : "=r"(tail) : "0"(0x80));
    uint8_t word = 0, length = 0, i = 0;
    for (; i < tail[0] && word < 4; ++i) {
        const uint8_t c = tail[1 + i];
        if (c == ' ' || c == '\t') {
            if (length) {
                Words[word++][length] = 0;
                length = 0;
                if (word == 4)
                    break;
            }
        } else if (length < 79) {
            Words[word][length++] = static_cast<char>(c);
        }
    }
    if (length && word < 4)
        Words[word][length] = 0;
    uint8_t kept = 0;
    for (; i < tail[0] && kept < 126; ++i)
        ProgramTail[1 + kept++] = tail[1 + i];
    ProgramTail[0] = kept;
    ProgramTail[1 + kept] = '\r';
}

void ReadKeys() {
    Registers r;
    r.ax = 0x3D00;
    r.dx = Near(Words[1]);
    Interrupt21(r);
    uint16_t count = 0;
    if (!r.carry) {
        const uint16_t handle = r.ax;
        r = {};
        r.ax = 0x3F00;
        r.bx = handle;
        r.cx = sizeof Keys;
        r.dx = Near(Keys);
        Interrupt21(r);
        if (!r.carry)
            count = r.ax / 2;
        r = {};
        r.ax = 0x3E00;
        r.bx = handle;
        Interrupt21(r);
    }
    QueueNext = Near(Keys);
    QueueEnd = static_cast<uint16_t>(QueueNext + count * 2);
}

uint8_t BiosByte(uint16_t offset) {
    uint8_t value;
    asm volatile("mov %w1, %%fs\n\tmovb %%fs:(%2), %0"
                 : "=q"(value)
                 : "r"(uint16_t(0x40)), "r"(uint32_t(offset)));
    return value;
}

void CopyScreen(uint8_t* destination) {
    const uint16_t segment = BiosByte(0x49) == 7 ? 0xB000 : 0xB800;
    for (uint16_t i = 0; i < 8000; i += 2) {
        uint16_t cell;
        asm volatile("mov %w1, %%fs\n\tmovw %%fs:(%2), %0" : "=r"(cell) : "r"(segment), "r"(uint32_t(i)));
        destination[i] = static_cast<uint8_t>(cell);
        destination[i + 1] = static_cast<uint8_t>(cell >> 8);
    }
}

uint16_t DrainKeys() {
    uint16_t count = 0;
    for (;;) {
        bool empty;
        uint16_t function = 0x0100; // AX comes back with the key word
        asm volatile("int $0x16\n\tsetz %0" : "=qm"(empty), "+a"(function) : : "memory", "cc");
        if (empty)
            return count;
        uint16_t key = 0;
        asm volatile("int $0x16" : "+a"(key) : : "memory", "cc");
        ++count;
    }
}

// Creates the file and writes the bytes into it; a file that cannot be made is left out.
void WriteWholeFile(const char* name, const void* bytes, uint16_t size) {
    Registers r;
    r.ax = 0x3C00;
    r.dx = Near(name);
    Interrupt21(r);
    if (r.carry)
        return;
    const uint16_t handle = r.ax;
    r = {};
    r.ax = 0x4000;
    r.bx = handle;
    r.cx = size;
    r.dx = Near(bytes);
    Interrupt21(r);
    r = {};
    r.ax = 0x3E00;
    r.bx = handle;
    Interrupt21(r);
}

// The records of option R, to the result file's name with the extension REG.
void WriteRecords() {
    char name[80];
    uint8_t length = 0, dot = 0;
    for (; Words[2][length] != 0 && length < 75; ++length) {
        name[length] = Words[2][length];
        if (name[length] == '.')
            dot = length;
    }
    if (dot == 0)
        dot = length;
    name[dot] = '.';
    name[dot + 1] = 'R';
    name[dot + 2] = 'E';
    name[dot + 3] = 'G';
    name[dot + 4] = 0;
    WriteWholeFile(name, Records, static_cast<uint16_t>(RecordNext - Near(Records)));
}

} // namespace

void StartRun() {
    ReadArguments();
    // A .COM program owns all memory; the child needs what lies beyond this one segment.
    uint16_t function = 0x4A00, paragraphs = 0x1000;
    asm volatile("int $0x21" : "+a"(function), "+b"(paragraphs) : : "memory", "cc");
    ReadKeys();

    const uint16_t segment = OwnSegment();
    Block.environment = 0;
    Block.tail = {Near(ProgramTail), segment};
    Block.fcb1 = {0x5C, segment};
    Block.fcb2 = {0x6C, segment};

    const uint8_t watched[4] = {0x00, 0x1B, 0x23, 0x24};
    dos::FarPointer before[4];
    for (uint8_t i = 0; i < 4; ++i)
        before[i] = dos::GetVector(watched[i]);

    const char* options = Words[3]; // "-" for none
    bool modeSet = false;
    for (uint8_t i = 0; options[i]; ++i) {
        Registers r;
        auto hex = [](char c) { return static_cast<uint8_t>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10); };
        if (options[i] == 'M' && options[i + 1] && options[i + 2]) {
            r.ax = static_cast<uint16_t>(hex(options[i + 1]) << 4 | hex(options[i + 2]));
            dos::Interrupt10(r);
            modeSet = true;
            i = static_cast<uint8_t>(i + 2);
        } else if (options[i] == 'A' && options[i + 1] && options[i + 2]) {
            r.ax = 0x0600; // the screen blanked with attribute hh: the attribute under the cursor
            r.bx = static_cast<uint16_t>((hex(options[i + 1]) << 4 | hex(options[i + 2])) << 8);
            r.dx = 0x184F;
            dos::Interrupt10(r);
            i = static_cast<uint8_t>(i + 2);
        } else if (options[i] == 'L') {
            r.ax = 0x1112;
            dos::Interrupt10(r);
            modeSet = true;
        } else if (options[i] == 'B') {
            BreakRequested = 1;
        } else if (options[i] == 'R') {
            Recording = 1;
        }
    }
    OriginalBreakSegment = before[1].segment;
    OldInt10 = dos::GetVector(0x10);
    dos::SetVector(0x10, Hook10);
    OldInt16 = dos::GetVector(0x16);
    dos::SetVector(0x16, Hook16);
    const bool recorded = Recording != 0;
    RecordNext = Near(Records);
    RecordEnd = static_cast<uint16_t>(RecordNext + sizeof Records);
    if (recorded) {
        OldInt21 = dos::GetVector(0x21);
        dos::SetVector(0x21, Hook21);
    }
    Result.execError = static_cast<uint16_t>(ExecProgram(Near(Words[0]), Near(&Block)));
    Recording = 0;
    if (recorded) {
        dos::SetVector(0x21, OldInt21);
        WriteRecords();
    }
    dos::SetVector(0x16, OldInt16);
    dos::SetVector(0x10, OldInt10);
    for (uint8_t i = 0; i < 4; ++i) {
        const dos::FarPointer after = dos::GetVector(watched[i]);
        if (after.offset != before[i].offset || after.segment != before[i].segment)
            Result.vectorsChanged |= static_cast<uint8_t>(1 << i);
    }

    if (Result.execError == 0) {
        uint16_t codes;
        asm volatile("int $0x21" : "=a"(codes) : "a"(uint16_t(0x4D00)) : "memory", "cc");
        Result.exitCode = static_cast<uint8_t>(codes);
        Result.endKind = static_cast<uint8_t>(codes >> 8);
    }
    Result.mode = BiosByte(0x49);
    Result.columns = BiosByte(0x4A);
    Result.rows = static_cast<uint8_t>(BiosByte(0x84) + 1);
    CopyScreen(Result.screen);
    Registers r;
    r.ax = 0x0300;
    dos::Interrupt10(r);
    Result.cursorRow = static_cast<uint8_t>(r.dx >> 8);
    Result.cursorColumn = static_cast<uint8_t>(r.dx);
    Result.keysLeft = static_cast<uint16_t>((QueueEnd - QueueNext) / 2 + DrainKeys());
    Result.starved = StarvedSeen;
    Result.waitCursorRow = WaitCursor[0];
    Result.waitCursorColumn = WaitCursor[1];
    for (uint16_t i = 0; i < 8000; ++i)
        Result.waitScreen[i] = WaitScreen[i];
    WriteWholeFile(Words[2], &Result, sizeof Result);
    if (modeSet) {
        Registers r;
        r.ax = 0x0003;
        dos::Interrupt10(r);
    }
    asm volatile("int $0x21" : : "a"(uint16_t(0x4C00)) : "memory");
    __builtin_unreachable();
}
