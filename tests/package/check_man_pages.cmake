# cmake -DPAGES=<page;...> -DREFERENCE=<api_reference> -DHEADERS=<header;...> -P check_man_pages.cmake
#
# Every page renders without a warning of groff's (-ww: all of them), and every declaration of the
# headers the reference is made from has its comment.
find_program(GROFF groff REQUIRED)
foreach(page ${PAGES})
    execute_process(COMMAND ${GROFF} -ww -z -man ${page} RESULT_VARIABLE status ERROR_VARIABLE warnings)
    if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
        message(SEND_ERROR "${page}: groff says\n${warnings}")
    endif()
endforeach()
execute_process(COMMAND ${REFERENCE} --check ${HEADERS} RESULT_VARIABLE status ERROR_VARIABLE missing)
if(NOT status EQUAL 0)
    message(SEND_ERROR "dosdiensten(3) would lack these:\n${missing}")
endif()
