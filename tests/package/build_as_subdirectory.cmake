# cmake -DSOURCE_DIR=<source> -DWORK_DIR=<dir> -P build_as_subdirectory.cmake
#
# The source tree added to another project with add_subdirectory: it builds the example for Linux
# and DOS without any of the tests' packages (they are made impossible to find) and without making
# the tests or the three programs.
include(${CMAKE_CURRENT_LIST_DIR}/run_command.cmake)

file(REMOVE_RECURSE ${WORK_DIR})
run(${CMAKE_COMMAND} -S ${SOURCE_DIR}/tests/package/subdirectory -B ${WORK_DIR}
    -DDOSDIENSTEN_SOURCE_DIR=${SOURCE_DIR}
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_PkgConfig=ON)
run(${CMAKE_COMMAND} --build ${WORK_DIR} --parallel 4)
foreach(made kenmerk/kenmerk kenmerk/KENMERK.COM)
    if(NOT EXISTS ${WORK_DIR}/${made})
        message(FATAL_ERROR "${made} was not made")
    endif()
endforeach()
foreach(not_made dosdiensten/tests dosdiensten/dirlijst dosdiensten/man)
    if(EXISTS ${WORK_DIR}/${not_made})
        message(FATAL_ERROR "${not_made} was made, though only the services were asked for")
    endif()
endforeach()
