# cmake -DPREFIX=<installed prefix> -DSOURCE_DIR=<source> -DWORK_DIR=<dir> -P refused_links.cmake
#
# link_checks/ against the installed prefix: the program on the freestanding headers builds for both
# platforms, and each program that breaks a rule of the library is refused by the link with the
# message that names the rule.
include(${CMAKE_CURRENT_LIST_DIR}/run_command.cmake)

file(REMOVE_RECURSE ${WORK_DIR})
run(${CMAKE_COMMAND} -S ${SOURCE_DIR}/tests/package/link_checks -B ${WORK_DIR} -DCMAKE_PREFIX_PATH=${PREFIX})
run(${CMAKE_COMMAND} --build ${WORK_DIR} --target headers headers_com voorbij voorbij_com)

set(constructor_rule "a .COM program runs no constructor or destructor of a global")
set(main_rule "a program on dosdiensten defines void ProgramMain(), its main sequence, and no main")
set(refusals
    "teller_com|${constructor_rule}"
    "opruimer_com|${constructor_rule}"
    "eigen_main|${main_rule}"
    "eigen_main_com|${main_rule}"
    "zonder|undefined reference to `ProgramMain()'"
    "zonder_com|${main_rule}")
foreach(refusal IN LISTS refusals)
    string(REPLACE "|" ";" parts "${refusal}")
    list(GET parts 0 target)
    list(GET parts 1 message)
    execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK_DIR} --target ${target}
                    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(status EQUAL 0)
        message(FATAL_ERROR "${target} was linked, though it breaks the rule: ${message}")
    endif()
    string(FIND "${output}" "${message}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "${target} was refused without the message \"${message}\":\n${output}")
    endif()
endforeach()
# On Linux a global's constructor runs: the rule is the .COM program's alone.
run(${CMAKE_COMMAND} --build ${WORK_DIR} --target teller)
