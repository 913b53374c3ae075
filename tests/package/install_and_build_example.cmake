# cmake -DBUILD_DIR=<build> -DSOURCE_DIR=<source> -DWORK_DIR=<dir> -DLIBDIR=<lib> -P install_and_build_example.cmake
#
# What a new user does: installs the build into a prefix of its own (WORK_DIR/prefix), then builds
# examples/ against it alone, with find_package for Linux and DOS (WORK_DIR/example), for the web
# (WORK_DIR/example-web/lab) and with pkg-config for Linux (WORK_DIR/example-pkg-config/kenmerk).
# Each public header also compiles on its own from the prefix.
include(${CMAKE_CURRENT_LIST_DIR}/run_command.cmake)

set(prefix ${WORK_DIR}/prefix)
file(REMOVE_RECURSE ${WORK_DIR})
run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})

run(${CMAKE_COMMAND} -S ${SOURCE_DIR}/examples -B ${WORK_DIR}/example -DCMAKE_PREFIX_PATH=${prefix})
run(${CMAKE_COMMAND} --build ${WORK_DIR}/example)
# The same examples as a lab page (WORK_DIR/example-web/lab), with the prefix's web platform.
run(${CMAKE_COMMAND} -S ${SOURCE_DIR}/examples -B ${WORK_DIR}/example-web -DCMAKE_PREFIX_PATH=${prefix}
    -DCMAKE_TOOLCHAIN_FILE=${prefix}/${LIBDIR}/dosdiensten/web/WasiToolchain.cmake)
run(${CMAKE_COMMAND} --build ${WORK_DIR}/example-web)

file(GLOB headers RELATIVE ${prefix}/include ${prefix}/include/dosdiensten/*.h)
foreach(header ${headers})
    file(WRITE ${WORK_DIR}/header/one.cpp "#include \"${header}\"\n")
    run(g++ -std=c++20 -fsyntax-only -Wall -Wextra -Werror -I${prefix}/include ${WORK_DIR}/header/one.cpp)
endforeach()

set(ENV{PKG_CONFIG_PATH} ${prefix}/${LIBDIR}/pkgconfig)
execute_process(COMMAND pkg-config --cflags --libs dosdiensten OUTPUT_VARIABLE flags RESULT_VARIABLE status
                OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "pkg-config does not find dosdiensten in ${prefix}")
endif()
separate_arguments(flags UNIX_COMMAND "${flags}")
file(MAKE_DIRECTORY ${WORK_DIR}/example-pkg-config)
run(g++ ${SOURCE_DIR}/examples/kenmerk.cpp ${flags} -o ${WORK_DIR}/example-pkg-config/kenmerk)
