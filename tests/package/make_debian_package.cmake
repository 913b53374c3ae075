# cmake -DBUILD_DIR=<build> -DSOURCE_DIR=<source> -DWORK_DIR=<dir> -P make_debian_package.cmake
#
# cpack -G DEB from the build, as a user makes the package and its -dbgsym package; then, never
# installing them into the running system, their files unpacked into WORK_DIR/root and
# WORK_DIR/dbgsym (dpkg-deb -x), the package's control fields into WORK_DIR/control.txt (dpkg-deb -I)
# and its list of files into WORK_DIR/contents.txt (dpkg-deb -c).
# The example builds against the unpacked usr/ as its prefix, for Linux and DOS.
include(${CMAKE_CURRENT_LIST_DIR}/run_command.cmake)

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
execute_process(COMMAND cpack -G DEB -B ${WORK_DIR} WORKING_DIRECTORY ${BUILD_DIR}
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
file(GLOB package ${WORK_DIR}/*.deb)
file(GLOB debug_package ${WORK_DIR}/*-dbgsym_*.ddeb)
list(LENGTH package count)
list(LENGTH debug_package debug_count)
if(NOT status EQUAL 0 OR NOT count EQUAL 1 OR NOT debug_count EQUAL 1)
    message(FATAL_ERROR "cpack -G DEB made no one package and one -dbgsym package:\n${output}")
endif()
file(RENAME ${package} ${WORK_DIR}/dosdiensten.deb)
file(RENAME ${debug_package} ${WORK_DIR}/dosdiensten-dbgsym.ddeb)
run(dpkg-deb -x ${WORK_DIR}/dosdiensten.deb ${WORK_DIR}/root)
run(dpkg-deb -x ${WORK_DIR}/dosdiensten-dbgsym.ddeb ${WORK_DIR}/dbgsym)
execute_process(COMMAND dpkg-deb -I ${WORK_DIR}/dosdiensten.deb OUTPUT_FILE ${WORK_DIR}/control.txt)
execute_process(COMMAND dpkg-deb -c ${WORK_DIR}/dosdiensten.deb OUTPUT_FILE ${WORK_DIR}/contents.txt)
run(${CMAKE_COMMAND} -S ${SOURCE_DIR}/examples -B ${WORK_DIR}/example -DCMAKE_PREFIX_PATH=${WORK_DIR}/root/usr)
run(${CMAKE_COMMAND} --build ${WORK_DIR}/example)
