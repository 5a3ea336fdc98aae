# Cross-build for 64-bit Windows with Debian's mingw-w64, posix-thread
# flavour (its libstdc++ has std::thread and std::mutex). The libraries come
# from tools/windows-deps.sh's cache folder, built here on first use;
# programs built for Windows run under Wine through tools/wine-run.sh.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)

set(QUELLOR_MINGW_HOST x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${QUELLOR_MINGW_HOST}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QUELLOR_MINGW_HOST}-g++-posix)
set(CMAKE_RC_COMPILER ${QUELLOR_MINGW_HOST}-windres)

get_filename_component(_quellor_root "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
set(_quellor_deps_script "${_quellor_root}/tools/windows-deps.sh")

# The cache folder of the current recipe; built (about a quarter of an hour on
# two cores) when its stamp is missing. try_compile reads this file again and
# then only asks for the folder.
execute_process(COMMAND "${_quellor_deps_script}" --prefix
                OUTPUT_VARIABLE QUELLOR_WINDOWS_DEPS OUTPUT_STRIP_TRAILING_WHITESPACE
                RESULT_VARIABLE _quellor_status)
if(NOT _quellor_status EQUAL 0)
    message(FATAL_ERROR "tools/windows-deps.sh --prefix failed")
endif()
if(NOT EXISTS "${QUELLOR_WINDOWS_DEPS}/windows-deps.stamp")
    message(STATUS "Building the Windows dependencies into ${QUELLOR_WINDOWS_DEPS}")
    execute_process(COMMAND "${_quellor_deps_script}" RESULT_VARIABLE _quellor_status)
    if(NOT _quellor_status EQUAL 0)
        message(FATAL_ERROR "tools/windows-deps.sh failed (its log is named above)")
    endif()
endif()

# Libraries, headers and CMake packages only from the cache folder and the
# compiler's own tree; programs (pkg-config, Python, ...) from the machine.
set(CMAKE_FIND_ROOT_PATH "${QUELLOR_WINDOWS_DEPS}" "/usr/${QUELLOR_MINGW_HOST}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config sees the cache folder's .pc files and nothing of the machine's.
set(ENV{PKG_CONFIG_LIBDIR} "${QUELLOR_WINDOWS_DEPS}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

# The C and C++ runtimes go into each program, so a program needs only the
# four SDL DLLs beside it (no libstdc++-6.dll, libgcc_s_seh-1.dll or
# libwinpthread-1.dll).
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++ -Wl,-Bstatic,--whole-archive -lwinpthread -Wl,--no-whole-archive,-Bdynamic")

# CTest and gtest_discover_tests run Windows programs under Wine, bounded,
# with the SDL DLLs on Wine's search path and a Wine prefix in the build
# folder.
set(CMAKE_CROSSCOMPILING_EMULATOR "${_quellor_root}/tools/wine-run.sh"
    "--dlls" "${QUELLOR_WINDOWS_DEPS}/bin" "--wineprefix" "${CMAKE_BINARY_DIR}/wine-prefix")
