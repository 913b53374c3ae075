# The fuzzers in the main build: tests/fuzz built as a project of its own with clang++ (the main
# build uses g++), and one test per driver that runs it over its corpus, each input once.
find_program(DOSDIENSTEN_CLANGXX NAMES clang++-14 clang++)
set(probe ${CMAKE_BINARY_DIR}/CMakeFiles/fuzzer_probe)
if(DOSDIENSTEN_CLANGXX)
    file(WRITE ${probe}.cpp "extern \"C\" int LLVMFuzzerTestOneInput(const char*, unsigned long) { return 0; }\n")
    execute_process(COMMAND ${DOSDIENSTEN_CLANGXX} -fsanitize=fuzzer,address,undefined ${probe}.cpp -o ${probe}
                    RESULT_VARIABLE probe_failed OUTPUT_QUIET ERROR_QUIET)
endif()
if(NOT DOSDIENSTEN_CLANGXX OR probe_failed)
    message(FATAL_ERROR "The fuzzers need clang++ with libFuzzer (tools/setup installs clang-14 and "
                        "libclang-rt-14-dev); -DDOSDIENSTEN_FUZZ=OFF builds without them.")
endif()

include(ExternalProject)
set(fuzz_binary_dir ${CMAKE_BINARY_DIR}/fuzz)
ExternalProject_Add(fuzzers
    SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR}
    BINARY_DIR ${fuzz_binary_dir}
    CMAKE_ARGS -DCMAKE_CXX_COMPILER=${DOSDIENSTEN_CLANGXX} -DDOSDIENSTEN_WERROR=${DOSDIENSTEN_WERROR}
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON)

file(GLOB drivers CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*_fuzzer.cpp)
foreach(driver ${drivers})
    get_filename_component(target ${driver} NAME_WE)
    string(REGEX REPLACE "_fuzzer$" "" name ${target})
    # -runs=0: the corpus's inputs and nothing more, and nothing written into the corpus.
    add_test(NAME fuzz_corpus.${name}
        COMMAND ${fuzz_binary_dir}/${target} -runs=0 ${CMAKE_CURRENT_LIST_DIR}/corpus/${name}
        WORKING_DIRECTORY ${fuzz_binary_dir}) # where a failing input is kept (crash-...)
    set_tests_properties(fuzz_corpus.${name} PROPERTIES LABELS fuzz
        ENVIRONMENT "UBSAN_OPTIONS=print_stacktrace=1")
endforeach()
