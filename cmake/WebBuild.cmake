# The build of preset `web`: the lab page with the three programs and the examples, in build-web/lab.
include(${CMAKE_CURRENT_LIST_DIR}/DosdienstenWebProgram.cmake)
add_subdirectory(dosdiensten/web)
foreach(program dirlijst schijfdemo testbestand)
    dosdiensten_add_web_program(${program} ${PROJECT_SOURCE_DIR}/${program}/${program}.cpp
                                OUTPUT_DIRECTORY ${DOSDIENSTEN_LAB_DIR})
endforeach()
foreach(example kenmerk kopie regels proef)
    dosdiensten_add_web_program(${example} ${PROJECT_SOURCE_DIR}/examples/${example}.cpp
                                OUTPUT_DIRECTORY ${DOSDIENSTEN_LAB_DIR})
endforeach()
# The browser tests' programs of one's own, on a page of their own.
if(DOSDIENSTEN_TESTS)
    foreach(own hallo piep)
        dosdiensten_add_web_program(${own} ${PROJECT_SOURCE_DIR}/tests/web/own_program/${own}.cpp
                                    OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/own-page)
    endforeach()
endif()
