# The lab page built by the web platform's own build (preset web's toolchain) below this build, in
# build/web: the page with the programs (build/web/lab) for the browser tests, and the web platform
# that `cmake --install` puts into the prefix beside the rest of the CMake package (component web).
# The sanitizer build leaves it to the first: the page's code is the same there.
include(ExternalProject)
ExternalProject_Add(lab_web
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${CMAKE_BINARY_DIR}/web
    CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/WasiToolchain.cmake
               -DCMAKE_BUILD_TYPE=MinSizeRel -DDOSDIENSTEN_WERROR=${DOSDIENSTEN_WERROR}
               -DDOSDIENSTEN_TESTS=${DOSDIENSTEN_TESTS}
               -DCMAKE_INSTALL_LIBDIR=${CMAKE_INSTALL_LIBDIR} -DCMAKE_INSTALL_DATADIR=${CMAKE_INSTALL_DATADIR}
               -DCMAKE_INSTALL_INCLUDEDIR=${CMAKE_INSTALL_INCLUDEDIR}
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON)
# The web build's install rules, run by this build's install into the same prefix (and DESTDIR).
install(SCRIPT ${CMAKE_BINARY_DIR}/web/cmake_install.cmake COMPONENT web)
