# `cpack -G DEB` in the build: a Debian package of what `cmake --install` installs, under /usr, with
# the programs stripped and their debug information in a package of its own, dosdiensten-dbgsym,
# found by build id. It depends on the run-time libraries that dpkg-shlibdeps finds in the programs;
# g++ (with binutils) builds programs of one's own and DOSBox runs the .COM files, so both are
# recommended.
# The maintainer is the project's own identity, the one its commits carry; a packager who builds it
# for somewhere else sets their own.
set(DOSDIENSTEN_PACKAGE_MAINTAINER "Seed d91eeb7b maintainers <maintainers@users.noreply.c-seed-d91eeb7b.example>"
    CACHE STRING "The Maintainer field of the Debian package, and the signature of its changelog: Name <address>")
set(CPACK_PACKAGE_NAME dosdiensten)
set(CPACK_PACKAGE_VENDOR "the dosdiensten authors")
set(CPACK_PACKAGE_CONTACT "${DOSDIENSTEN_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${DOSDIENSTEN_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "MS-DOS disk, file and console services for Linux and DOS")
# Lines of at most 80 characters, as Debian's tools show them.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "A run-time library of MS-DOS's disk, file and console services, for people
who learn how a program uses the disk and file services of an operating
system, and three small programs on it, in Dutch: schijfdemo, dirlijst and
testbestand. On Linux, drives are directories and the screen is the terminal;
the same programs come as DOS .COM files too. The library builds programs of
one's own for Linux and for DOS (the CMake package and the pkg-config module
dosdiensten). MIT licence.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "g++, dosbox")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "cmake, pkg-config")

# What Debian expects beside the installed files (DebianPackageFiles.cmake puts them in): the
# changelog of a native version, the manual pages gzipped, the pkg-config file where a cross build's
# pkg-config looks, static archives without debug information, and lintian's overrides.
configure_file(cmake/changelog.in ${PROJECT_BINARY_DIR}/package/changelog @ONLY)
set(CPACK_DOSDIENSTEN_CHANGELOG ${PROJECT_BINARY_DIR}/package/changelog)
set(CPACK_DOSDIENSTEN_LINTIAN_OVERRIDES ${PROJECT_SOURCE_DIR}/cmake/lintian-overrides)
set(CPACK_DOSDIENSTEN_MULTIARCH "${CMAKE_LIBRARY_ARCHITECTURE}")
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/DebianPackageFiles.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/DebianDebugPackage.cmake)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/PackagingByGenerator.cmake)
include(cmake/DosZip.cmake)
include(CPack)
