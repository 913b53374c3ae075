/* A .COM program of the tiny model: one segment, the image loaded at offset 100h. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start)

SECTIONS
{
    . = 0x100;
    .text : { KEEP(*(.text.start)) *(.text .text.*) }
    .rodata : { *(.rodata .rodata.*) }
    .data : { *(.data .data.*) }
    /* Kept whatever the link leaves out, so that the checks below see a constructor or destructor. */
    .init_array : { KEEP(*(.init_array .init_array.* .ctors .ctors.*)) }
    .fini_array : { KEEP(*(.fini_array .fini_array.* .dtors .dtors.*)) }
    .bss (NOLOAD) : {
        __bss_start = .;
        *(.bss .bss.* COMMON)
        __bss_end = .;
    }
    /DISCARD/ : { *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr) }
}

ASSERT(DEFINED(_Z11ProgramMainv) || !DEFINED(_Z13StartServicesv), "a program on dosdiensten defines void ProgramMain(), its main sequence, and no main")
ASSERT(SIZEOF(.init_array) == 0 && SIZEOF(.fini_array) == 0, "a .COM program runs no constructor or destructor of a global: make the global plain (it starts at zero) and set it in ProgramMain")
ASSERT(__bss_end <= 0xC000, "the program leaves too little room for its stack")
