# Cross-compiles for Windows x64 with Debian's MinGW-w64 (g++-mingw-w64-x86-64-posix).
#
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DBRASKO_WIN_DEPS_PREFIX=<prefix> ...
#
# BRASKO_WIN_DEPS_PREFIX holds the static Windows builds of zlib, libpng, libjpeg, FLAC, Ogg and
# Vorbis (scripts/build-windows-deps.sh); pkg-config finds them there instead of the Linux ones.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(BRASKO_MINGW_TRIPLE x86_64-w64-mingw32)
# The posix thread model gives std::thread and std::mutex, which JUCE needs.
set(CMAKE_C_COMPILER ${BRASKO_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${BRASKO_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${BRASKO_MINGW_TRIPLE}-windres)

# try_compile re-reads this file: hand the prefix on to it.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES BRASKO_WIN_DEPS_PREFIX)

set(CMAKE_FIND_ROOT_PATH /usr/${BRASKO_MINGW_TRIPLE} ${BRASKO_WIN_DEPS_PREFIX})
# Programs run on the build machine: JUCE's code generator (juceaide) stays the Linux one.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

if(BRASKO_WIN_DEPS_PREFIX)
    set(ENV{PKG_CONFIG_LIBDIR} "${BRASKO_WIN_DEPS_PREFIX}/lib/pkgconfig")
    set(ENV{PKG_CONFIG_PATH} "")
endif()

# The C and C++ runtimes and winpthread go inside each binary: no MinGW DLL has to ship beside it.
# Release binaries ship without their symbol tables.
foreach(kind EXE SHARED MODULE)
    set(CMAKE_${kind}_LINKER_FLAGS_INIT "-static")
    set(CMAKE_${kind}_LINKER_FLAGS_RELEASE_INIT "-s")
endforeach()
