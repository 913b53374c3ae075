# dosdiensten_add_dos_program(<target> <FILE.COM> <source>... [OUTPUT_DIRECTORY <dir>] [NO_SERVICES])
#
# Builds the sources as a tiny-model DOS program: compiled with the flags of dosdiensten::dos (the
# real-mode build) and the stack check (-pg), linked through the compiler (one link-time optimisation
# over the program and the services) with the DOS platform archive and its linker script into an ELF
# file, and cut by objcopy into the flat image <FILE.COM>. Both land in OUTPUT_DIRECTORY (the current
# binary directory by default); the ELF file <FILE.COM>.elf keeps the symbols, so that addr2line names
# the source line of a stop location. The target's property COM_FILE holds the path of the .COM file.
#
# With NO_SERVICES (the source tree's test helpers only) the program brings its own StartRun and is
# linked with the start-up and the memory functions alone, without the stack check.
#
# The same file serves the source tree and an installed package: the archive, its flags and the
# linker script all come from the target dosdiensten::dos.

find_program(DOSDIENSTEN_OBJCOPY NAMES objcopy REQUIRED)

function(dosdiensten_add_dos_program target com_name)
    cmake_parse_arguments(PARSE_ARGV 2 ARG "NO_SERVICES" "OUTPUT_DIRECTORY" "")
    if(NOT ARG_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "dosdiensten_add_dos_program(${target} ${com_name}): no sources")
    endif()
    if(NOT ARG_OUTPUT_DIRECTORY)
        set(ARG_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    endif()
    set(platform dosdiensten::dos)
    if(ARG_NO_SERVICES)
        if(NOT TARGET dosdiensten_dos_startup)
            message(FATAL_ERROR "dosdiensten_add_dos_program: NO_SERVICES is for the source tree's own helpers")
        endif()
        set(platform dosdiensten_dos_startup)
    endif()
    get_target_property(script dosdiensten::dos DOSDIENSTEN_LINKER_SCRIPT)

    add_library(${target}_objects OBJECT ${ARG_UNPARSED_ARGUMENTS})
    target_link_libraries(${target}_objects PRIVATE ${platform})
    set(stack_check "")
    if(NOT ARG_NO_SERVICES)
        set(stack_check -pg)
    endif()
    target_compile_options(${target}_objects PRIVATE ${stack_check})
    # The link compiles the intermediate code once more: it takes the compile flags of the platform.
    get_target_property(flags dosdiensten::dos INTERFACE_COMPILE_OPTIONS)

    set(elf ${ARG_OUTPUT_DIRECTORY}/${com_name}.elf)
    set(com ${ARG_OUTPUT_DIRECTORY}/${com_name})
    # _start is what DOS enters; nothing in the program refers to it, so it is asked for by name.
    add_custom_command(
        OUTPUT ${com} ${elf}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${ARG_OUTPUT_DIRECTORY}
        COMMAND ${CMAKE_CXX_COMPILER} ${flags} ${stack_check} -g -no-pie -T ${script}
                -Wl,--gc-sections,--no-warn-rwx-segments,--build-id=none,-u,_start
                -o ${elf} $<TARGET_OBJECTS:${target}_objects> $<TARGET_FILE:${platform}>
        COMMAND ${DOSDIENSTEN_OBJCOPY} -O binary ${elf} ${com}
        DEPENDS ${script} $<TARGET_OBJECTS:${target}_objects> $<TARGET_FILE:${platform}>
        COMMAND_EXPAND_LISTS
        VERBATIM)
    add_custom_target(${target} ALL DEPENDS ${com})
    add_dependencies(${target} ${target}_objects)
    get_target_property(imported ${platform} IMPORTED)
    if(NOT imported)
        get_target_property(aliased ${platform} ALIASED_TARGET)
        if(aliased)
            set(platform ${aliased})
        endif()
        add_dependencies(${target} ${platform})
    endif()
    set_target_properties(${target} PROPERTIES COM_FILE ${com})
endfunction()
