# cmake -DSOURCE_DIR=<top> -P check_host_layers.cmake: the host layer's folders include one another
# only downwards, in the order CODE-MAP.md states (bottom first):
#   codepage, system | trace | process | disk, terminal | entry
# A folder's file may include its own folder's headers and those of a lower level, never one of its
# own level or above: so the terminal and the disk never include each other. Every folder of host/
# has its level here, and no source file sits at the top of host/.
# Everything else below dosdiensten/ (the services, disk_rules/, codepage/, trace/, fat/, web/, dos/)
# is portable or another platform: none of its sources includes a header of host/, and none of its
# CMake files compiles a source of host/.
cmake_minimum_required(VERSION 3.25)
set(host ${SOURCE_DIR}/dosdiensten/host)
set(level_codepage 1)
set(level_system 1)
set(level_trace 2)
set(level_process 3)
set(level_disk 4)
set(level_terminal 4)
set(level_entry 5)

set(faults "")
file(GLOB top_files LIST_DIRECTORIES false RELATIVE ${host} ${host}/*)
foreach(file IN LISTS top_files)
    string(APPEND faults "\n  dosdiensten/host/${file}: a file at the top of host/, in no subsystem's folder")
endforeach()

file(GLOB_RECURSE sources RELATIVE ${host} ${host}/*.h ${host}/*.cpp)
list(FILTER sources INCLUDE REGEX "/")
foreach(source IN LISTS sources)
    string(REGEX MATCH "^[^/]+" folder "${source}")
    if(NOT DEFINED level_${folder})
        string(APPEND faults "\n  dosdiensten/host/${source}: the folder ${folder}/ has no level in the order")
        continue()
    endif()
    file(STRINGS ${host}/${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"dosdiensten/host/")
    foreach(include IN LISTS includes)
        string(REGEX REPLACE ".*\"dosdiensten/host/([^/\"]+)/.*" "\\1" target "${include}")
        if(target STREQUAL folder)
            continue()
        endif()
        if(NOT DEFINED level_${target})
            string(APPEND faults "\n  dosdiensten/host/${source}: ${include}: no such subsystem")
        elseif(NOT level_${target} LESS level_${folder})
            string(APPEND faults "\n  dosdiensten/host/${source}: ${include}: ${folder}/ (level ${level_${folder}}) "
                                 "may not include ${target}/ (level ${level_${target}})")
        endif()
    endforeach()
endforeach()

set(top ${SOURCE_DIR}/dosdiensten)
file(GLOB_RECURSE outside RELATIVE ${top} ${top}/*.h ${top}/*.cpp ${top}/CMakeLists.txt ${top}/*.cmake)
list(FILTER outside EXCLUDE REGEX "^host/")
# The top CMakeLists.txt builds the host platform itself.
list(REMOVE_ITEM outside CMakeLists.txt)
foreach(file IN LISTS outside)
    if(file MATCHES "\\.(h|cpp)$")
        file(STRINGS ${top}/${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]*/)?host/")
    else()
        file(STRINGS ${top}/${file} lines REGEX "^[^#]*host/")
    endif()
    foreach(line IN LISTS lines)
        string(STRIP "${line}" line)
        string(APPEND faults "\n  dosdiensten/${file}: ${line}: a portable file takes a part of host/")
    endforeach()
endforeach()

if(faults)
    message(FATAL_ERROR "Includes against the layers' order:${faults}")
endif()
