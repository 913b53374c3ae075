# `cpack -G DEB` in the build: a Debian package of what `cmake --install` installs, under /usr. It
# depends on the run-time libraries that dpkg-shlibdeps finds in the programs; g++ (with binutils)
# builds programs of one's own and DOSBox runs the .COM files, so both are recommended.
set(CPACK_PACKAGE_NAME dosdiensten)
set(CPACK_PACKAGE_VENDOR "the dosdiensten authors")
set(CPACK_PACKAGE_CONTACT "the dosdiensten authors")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "MS-DOS disk, file and console services for Linux and DOS")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "A run-time library of MS-DOS's disk, file and console services, for people who learn how a
program uses the disk and file services of an operating system, and three small programs on it, in
Dutch: schijfdemo, dirlijst and testbestand. On Linux, drives are directories and the screen is
the terminal; the same programs come as DOS .COM files too. The library builds programs of one's
own for Linux and for DOS (the CMake package and the pkg-config module dosdiensten). MIT licence.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "g++, dosbox")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "cmake, pkg-config")
# Debian keeps its manual pages compressed.
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/CompressManPages.cmake)
include(CPack)
