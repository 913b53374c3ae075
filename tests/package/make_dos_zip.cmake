# cmake -DBUILD_DIR=<build> -DWORK_DIR=<dir> -P make_dos_zip.cmake
#
# cpack -G ZIP from the build, as a user makes the archive for DOSBox; then the archive unpacked
# into a new folder, WORK_DIR/unpacked, as a student on any system unpacks it.

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/unpacked)
execute_process(COMMAND cpack -G ZIP -B ${WORK_DIR} WORKING_DIRECTORY ${BUILD_DIR}
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
file(GLOB archive ${WORK_DIR}/*.zip)
list(LENGTH archive count)
if(NOT status EQUAL 0 OR NOT count EQUAL 1)
    message(FATAL_ERROR "cpack -G ZIP made no one archive:\n${output}")
endif()
file(RENAME ${archive} ${WORK_DIR}/dosdiensten-dos.zip)
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${WORK_DIR}/dosdiensten-dos.zip
                WORKING_DIRECTORY ${WORK_DIR}/unpacked RESULT_VARIABLE status ERROR_VARIABLE output)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "the archive cannot be unpacked:\n${output}")
endif()
