# dosdiensten_add_web_program(<name> <source>... [OUTPUT_DIRECTORY <dir>])
#
# Builds the sources as a program of the lab page: compiled for wasm32-wasi with the services and
# the web platform (dosdiensten::web), linked as a module without a main of its own (the page
# starts each run), then through binaryen's wasm-opt --asyncify, so that a wait for a key or a
# step unwinds to the page instead of freezing it. <name>.wasm lands in OUTPUT_DIRECTORY (the
# current binary directory by default) with the page's own files beside it: that folder is a page
# of its own, to serve as it is. The page offers every program named in the programs.txt there,
# one name a line, which this function adds to. A learner's program, in the preset web's build:
#     dosdiensten_add_web_program(hallo hallo.cpp OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/hallo-page)

find_program(DOSDIENSTEN_WASM_OPT NAMES wasm-opt REQUIRED)

function(dosdiensten_add_web_program name)
    cmake_parse_arguments(PARSE_ARGV 1 ARG "" "OUTPUT_DIRECTORY" "")
    if(NOT ARG_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "dosdiensten_add_web_program(${name}): no sources")
    endif()
    if(NOT ARG_OUTPUT_DIRECTORY)
        set(ARG_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    endif()
    add_executable(${name}_web_module ${ARG_UNPARSED_ARGUMENTS})
    target_link_libraries(${name}_web_module PRIVATE dosdiensten::web)
    set_target_properties(${name}_web_module PROPERTIES OUTPUT_NAME ${name})
    set(waits "lab.wait_key,lab.call_starting,lab.end_run")
    set(output ${ARG_OUTPUT_DIRECTORY}/${name}.wasm)
    add_custom_command(OUTPUT ${output}
        COMMAND ${DOSDIENSTEN_WASM_OPT} $<TARGET_FILE:${name}_web_module> --asyncify
                "--pass-arg=asyncify-imports@${waits}" -Oz --strip-debug -o ${output}
        DEPENDS ${name}_web_module
        COMMENT "wasm-opt --asyncify: ${name}.wasm"
        VERBATIM)
    # The page's files, once for each folder.
    get_property(page_files GLOBAL PROPERTY DOSDIENSTEN_WEB_PAGE_FILES)
    get_property(folders GLOBAL PROPERTY DOSDIENSTEN_WEB_PAGE_FOLDERS)
    string(MD5 folder_key "${ARG_OUTPUT_DIRECTORY}")
    set(copied)
    if(NOT ARG_OUTPUT_DIRECTORY IN_LIST folders)
        set_property(GLOBAL APPEND PROPERTY DOSDIENSTEN_WEB_PAGE_FOLDERS ${ARG_OUTPUT_DIRECTORY})
        foreach(file IN LISTS page_files)
            get_filename_component(file_name ${file} NAME)
            add_custom_command(OUTPUT ${ARG_OUTPUT_DIRECTORY}/${file_name}
                COMMAND ${CMAKE_COMMAND} -E copy ${file} ${ARG_OUTPUT_DIRECTORY}/${file_name}
                DEPENDS ${file} VERBATIM)
            list(APPEND copied ${ARG_OUTPUT_DIRECTORY}/${file_name})
        endforeach()
        add_custom_target(web_page_${folder_key} ALL DEPENDS ${copied})
    endif()
    add_custom_target(${name}_web ALL DEPENDS ${output})
    set_property(GLOBAL APPEND PROPERTY DOSDIENSTEN_WEB_PROGRAMS_${folder_key} ${name})
    get_property(programs GLOBAL PROPERTY DOSDIENSTEN_WEB_PROGRAMS_${folder_key})
    list(JOIN programs "\n" lines)
    file(WRITE ${ARG_OUTPUT_DIRECTORY}/programs.txt "${lines}\n")
endfunction()
