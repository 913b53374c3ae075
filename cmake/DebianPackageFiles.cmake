# Run by cpack on the files it has installed for a package, before it packs them. For the Debian
# package: each manual page gzipped (-n: no name or time stamp inside, so that the same page gives
# the same file), the changelog gzipped beside the copyright, the pkg-config file moved to the
# multiarch directory that pkg-config searches in a cross build too (it finds its prefix from where
# it lies, so only that line changes), the web platform left out, the programs without the
# compiler's .comment and the Linux archives without their debug information, as dh_strip leaves
# them (the programs' debug information goes into the -dbgsym package), and lintian's overrides.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
    return()
endif()

function(run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE status ERROR_VARIABLE error)
    if(NOT status EQUAL 0)
        string(REPLACE ";" " " command "${ARGN}")
        message(FATAL_ERROR "${command} failed: ${error}")
    endif()
endfunction()

file(GLOB roots LIST_DIRECTORIES true "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr")
foreach(usr IN LISTS roots)
    # The web platform (component web) is for the CMake package of a prefix: its archives are
    # wasm32 code, which a package of this machine's architecture does not carry.
    file(REMOVE_RECURSE ${usr}/lib/dosdiensten/web ${usr}/share/dosdiensten/lab)

    file(GLOB_RECURSE pages "${usr}/share/man/man?/*.[0-9]")
    foreach(page IN LISTS pages)
        run(gzip -9nf ${page})
    endforeach()

    file(MAKE_DIRECTORY ${usr}/share/doc/dosdiensten)
    configure_file(${CPACK_DOSDIENSTEN_CHANGELOG} ${usr}/share/doc/dosdiensten/changelog COPYONLY)
    run(gzip -9nf ${usr}/share/doc/dosdiensten/changelog)

    if(EXISTS ${usr}/lib/pkgconfig/dosdiensten.pc AND CPACK_DOSDIENSTEN_MULTIARCH)
        file(READ ${usr}/lib/pkgconfig/dosdiensten.pc pc)
        string(REGEX REPLACE "\nprefix=[^\n]*" "\nprefix=\${pcfiledir}/../../.." pc "${pc}")
        file(MAKE_DIRECTORY ${usr}/lib/${CPACK_DOSDIENSTEN_MULTIARCH}/pkgconfig)
        file(WRITE ${usr}/lib/${CPACK_DOSDIENSTEN_MULTIARCH}/pkgconfig/dosdiensten.pc "${pc}")
        file(REMOVE_RECURSE ${usr}/lib/pkgconfig)
    endif()

    # cpack strips the programs after this, with --strip-unneeded, which keeps the compiler's notes.
    file(GLOB programs "${usr}/bin/*")
    foreach(program IN LISTS programs)
        run(objcopy --remove-section=.comment ${program})
    endforeach()

    # The DOS archive's intermediate code refers to its debug sections: stripped, it no longer links.
    file(GLOB_RECURSE archives "${usr}/lib/*.a")
    list(FILTER archives EXCLUDE REGEX "/lib/dosdiensten/dos/")
    foreach(archive IN LISTS archives)
        run(strip --strip-debug --remove-section=.comment --remove-section=.note ${archive})
    endforeach()

    file(MAKE_DIRECTORY ${usr}/share/lintian/overrides)
    configure_file(${CPACK_DOSDIENSTEN_LINTIAN_OVERRIDES} ${usr}/share/lintian/overrides/dosdiensten COPYONLY)
endforeach()
