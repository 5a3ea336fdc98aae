# Install step: copies beside quellor.exe the DLLs it needs, found by walking
# the imports (objdump -p) of the exe and of each DLL found, recursively.
# System DLLs (those listed in QUELLOR_SYSTEM_DLLS) are left to Windows; any
# other import not found in QUELLOR_DLL_DIRS stops the install with its name.
# Names are compared in lower case, as Windows does.
#
# Set by the install(CODE) before it: QUELLOR_EXE, QUELLOR_OBJDUMP,
# QUELLOR_STRIP, QUELLOR_SYSTEM_DLLS, QUELLOR_DLL_DIRS.
cmake_policy(PUSH)
cmake_policy(VERSION 3.25)

file(STRINGS "${QUELLOR_SYSTEM_DLLS}" system_dlls REGEX "^[^#]")

# Every DLL the folders offer, by lower-case name; the first folder wins.
set(offered_names)
foreach(dir ${QUELLOR_DLL_DIRS})
    file(GLOB candidates LIST_DIRECTORIES false "${dir}/*.dll" "${dir}/*.DLL")
    foreach(path ${candidates})
        get_filename_component(name "${path}" NAME)
        string(TOLOWER "${name}" name)
        if(NOT name IN_LIST offered_names)
            list(APPEND offered_names "${name}")
            set("offered_${name}" "${path}")
        endif()
    endforeach()
endforeach()

set(queue "${QUELLOR_EXE}")
set(shipped_names)
set(shipped)
while(queue)
    list(POP_FRONT queue binary)
    execute_process(COMMAND "${QUELLOR_OBJDUMP}" -p "${binary}"
                    OUTPUT_VARIABLE headers COMMAND_ERROR_IS_FATAL ANY)
    string(REGEX MATCHALL "DLL Name: [^\r\n]+" imports "${headers}")
    foreach(import ${imports})
        string(REGEX REPLACE "^DLL Name: " "" name "${import}")
        string(STRIP "${name}" name)
        string(TOLOWER "${name}" name)
        if(name IN_LIST system_dlls OR name IN_LIST shipped_names)
            continue()
        endif()
        if(NOT name IN_LIST offered_names)
            get_filename_component(from "${binary}" NAME)
            message(FATAL_ERROR "${from} imports ${name}, neither a system DLL "
                                "(${QUELLOR_SYSTEM_DLLS}) nor found in ${QUELLOR_DLL_DIRS}")
        endif()
        list(APPEND shipped_names "${name}")
        list(APPEND shipped "${offered_${name}}")
        list(APPEND queue "${offered_${name}}")
    endforeach()
endwhile()

foreach(dll ${shipped})
    file(INSTALL "${dll}" DESTINATION "${CMAKE_INSTALL_PREFIX}")
    if(CMAKE_INSTALL_DO_STRIP)
        get_filename_component(name "${dll}" NAME)
        execute_process(COMMAND "${QUELLOR_STRIP}" --strip-unneeded
                                "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${name}"
                        COMMAND_ERROR_IS_FATAL ANY)
    endif()
endforeach()
cmake_policy(POP)
