/* The DOS build's answer to <gnu/stubs.h>, which <features.h> includes and libstdc++'s configuration
   header reaches from every C++ header, freestanding ones too. Compiled with -m16, GCC counts as a
   32-bit target, and glibc's header asks for the list of its 32-bit functions that are stubs: macros
   for configure checks of a hosted build. A .COM program calls no C library at all, so the list is
   empty. With this directory searched as a system directory, <cstdint>, <limits>, <new>, <array>
   and the other freestanding headers compile for DOS. */
