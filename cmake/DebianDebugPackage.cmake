# Run by cpack after it has made the packages. Its -dbgsym package (a .ddeb) comes out with the
# staging directory's absolute paths in md5sums, its debug files executable and no documentation;
# it is packed again as Debian's own are: md5sums relative to the root, the files 0644, the field
# Source naming the package it belongs with, and usr/share/doc/dosdiensten-dbgsym a link to the
# documentation of dosdiensten, on which it depends with the same version.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
    return()
endif()

function(run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE status ERROR_VARIABLE error OUTPUT_QUIET)
    if(NOT status EQUAL 0)
        string(REPLACE ";" " " command "${ARGN}")
        message(FATAL_ERROR "${command} failed: ${error}")
    endif()
endfunction()

foreach(package IN LISTS CPACK_PACKAGE_FILES)
    if(NOT package MATCHES "-dbgsym_[^/]*\\.ddeb$")
        continue()
    endif()
    get_filename_component(name ${package} NAME)
    string(REGEX REPLACE "_.*" "" name "${name}")
    string(REGEX REPLACE "-dbgsym$" "" main "${name}")
    set(tree ${CPACK_TOPLEVEL_DIRECTORY}/dbgsym-repack)
    file(REMOVE_RECURSE ${tree})
    run(dpkg-deb -R ${package} ${tree})

    file(GLOB_RECURSE debug_files "${tree}/usr/lib/debug/*")
    set(sums "")
    foreach(file IN LISTS debug_files)
        file(CHMOD ${file} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
        file(MD5 ${file} sum)
        file(RELATIVE_PATH relative ${tree} ${file})
        string(APPEND sums "${sum}  ${relative}\n")
    endforeach()
    file(WRITE ${tree}/DEBIAN/md5sums "${sums}")

    file(MAKE_DIRECTORY ${tree}/usr/share/doc)
    file(CREATE_LINK ${main} ${tree}/usr/share/doc/${name} SYMBOLIC)

    file(READ ${tree}/DEBIAN/control control)
    if(NOT control MATCHES "\nSource:")
        string(REPLACE "\nVersion:" "\nSource: ${main}\nVersion:" control "${control}")
        file(WRITE ${tree}/DEBIAN/control "${control}")
    endif()

    run(dpkg-deb --root-owner-group --build ${tree} ${package})
    file(REMOVE_RECURSE ${tree})
endforeach()
