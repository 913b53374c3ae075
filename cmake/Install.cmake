# What `cmake --install` puts into the prefix: the programs, the .COM files, the public headers, the
# Linux and DOS archives, the CMake package, the pkg-config file and the copyright. The web
# platform's part of the package comes from the lab's own build (WebLab.cmake).
include(CMakePackageConfigHelpers)

set(DOSDIENSTEN_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/dosdiensten)
set(DOSDIENSTEN_DOS_DIR ${CMAKE_INSTALL_LIBDIR}/dosdiensten/dos)
set(DOSDIENSTEN_WEB_DIR ${CMAKE_INSTALL_LIBDIR}/dosdiensten/web)

install(TARGETS dirlijst schijfdemo testbestand RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${DOS_OUTPUT_DIR}/SCHIJFDE.COM ${DOS_OUTPUT_DIR}/DIRLIJST.COM ${DOS_OUTPUT_DIR}/TESTBEST.COM
        DESTINATION ${CMAKE_INSTALL_DATADIR}/dosdiensten/dos)

# The headers a program includes, and the two they include themselves.
install(FILES
        dosdiensten/console.h dosdiensten/files.h dosdiensten/search.h dosdiensten/paths.h dosdiensten/system.h
        dosdiensten/program.h dosdiensten/bounded_string.h dosdiensten/msdos.h
        dosdiensten/upcalls.h dosdiensten/code_location.h dosdiensten/dos_numbers.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/dosdiensten)

install(TARGETS dosdiensten dosdiensten_main dosdiensten_program EXPORT dosdiensten-targets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(TARGETS dosdiensten_dos EXPORT dosdiensten-targets ARCHIVE DESTINATION ${DOSDIENSTEN_DOS_DIR})
install(FILES dosdiensten/dos/com.ld DESTINATION ${DOSDIENSTEN_DOS_DIR})
install(FILES dosdiensten/host/entry/program_main.ld DESTINATION ${CMAKE_INSTALL_LIBDIR}/dosdiensten)
install(FILES dosdiensten/dos/include/gnu/stubs-32.h DESTINATION ${DOSDIENSTEN_DOS_DIR}/include/gnu)
install(EXPORT dosdiensten-targets NAMESPACE dosdiensten:: DESTINATION ${DOSDIENSTEN_PACKAGE_DIR})

configure_package_config_file(cmake/dosdiensten-config.cmake.in
                              ${PROJECT_BINARY_DIR}/package/dosdiensten-config.cmake
                              INSTALL_DESTINATION ${DOSDIENSTEN_PACKAGE_DIR}
                              PATH_VARS DOSDIENSTEN_DOS_DIR DOSDIENSTEN_WEB_DIR)
# Its Linux archives are for this machine's pointer size, its web platform for wasm32: a build for
# either is suitable, no other.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/package/dosdiensten-config-version.cmake
                                 COMPATIBILITY SameMajorVersion ARCH_INDEPENDENT)
file(APPEND ${PROJECT_BINARY_DIR}/package/dosdiensten-config-version.cmake "
if(NOT CMAKE_SYSTEM_PROCESSOR STREQUAL \"wasm32\" AND CMAKE_SIZEOF_VOID_P
   AND NOT CMAKE_SIZEOF_VOID_P STREQUAL \"${CMAKE_SIZEOF_VOID_P}\")
    math(EXPR installedBits \"${CMAKE_SIZEOF_VOID_P} * 8\")
    set(PACKAGE_VERSION \"\${PACKAGE_VERSION} (\${installedBits}bit)\")
    set(PACKAGE_VERSION_UNSUITABLE TRUE)
endif()
")
install(FILES ${PROJECT_BINARY_DIR}/package/dosdiensten-config.cmake
              ${PROJECT_BINARY_DIR}/package/dosdiensten-config-version.cmake
              cmake/DosdienstenDosProgram.cmake
        DESTINATION ${DOSDIENSTEN_PACKAGE_DIR})

# The .pc file finds its prefix from where it lies, so that every prefix gets a working one.
file(RELATIVE_PATH DOSDIENSTEN_PC_TO_PREFIX /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
string(REGEX REPLACE "/$" "" DOSDIENSTEN_PC_TO_PREFIX "${DOSDIENSTEN_PC_TO_PREFIX}")
configure_file(cmake/dosdiensten.pc.in ${PROJECT_BINARY_DIR}/package/dosdiensten.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/package/dosdiensten.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

file(READ LICENSE DOSDIENSTEN_LICENSE_TEXT)
string(STRIP "${DOSDIENSTEN_LICENSE_TEXT}" DOSDIENSTEN_LICENSE_TEXT)
configure_file(cmake/copyright.in ${PROJECT_BINARY_DIR}/package/copyright @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/package/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
