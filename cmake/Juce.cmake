# Finds the framework and settles, in this one place, what differs between its versions and set-ups
# and between compilers, so that the rest of the build never asks.
#
#   an installed JUCE:   -DJUCE_DIR=<prefix>/lib/cmake/JUCE-<version>  (or CMAKE_PREFIX_PATH=<prefix>)
#   a JUCE source tree:  -DBRASKO_JUCE_SOURCE_DIR=<path to JUCE>
#
# Sets:
#   BRASKO_JUCE_MAJOR_VERSION  the framework's major version, as its JUCE_MAJOR_VERSION says
#   BRASKO_JUCE_SYSTEM_LIBS    the system libraries this JUCE takes its codecs from (may be empty)
#   BRASKO_AAX_FORMAT          AAX where this JUCE can be asked for it, else empty
#   BRASKO_EXACT_FP_OPTIONS    compile options that keep every multiply and add separately rounded

set(BRASKO_JUCE_SOURCE_DIR "" CACHE PATH "A JUCE source tree to build with, in place of an installed JUCE")
set(BRASKO_AAX_SDK_PATH "" CACHE PATH "Avid's AAX SDK, for JUCE 7 (JUCE 8 brings its own)")

if(BRASKO_JUCE_SOURCE_DIR)
    add_subdirectory("${BRASKO_JUCE_SOURCE_DIR}" JUCE)
else()
    find_package(JUCE CONFIG REQUIRED)
endif()

file(STRINGS "${JUCE_MODULES_DIR}/juce_core/system/juce_StandardHeader.h" juce_major_line
     REGEX "^#define JUCE_MAJOR_VERSION[ \t]+[0-9]+")
string(REGEX REPLACE "^#define JUCE_MAJOR_VERSION[ \t]+([0-9]+).*" "\\1" BRASKO_JUCE_MAJOR_VERSION "${juce_major_line}")
if(NOT BRASKO_JUCE_MAJOR_VERSION MATCHES "^[0-9]+$")
    message(FATAL_ERROR "No JUCE_MAJOR_VERSION in ${JUCE_MODULES_DIR}/juce_core/system/juce_StandardHeader.h")
endif()
message(STATUS "JUCE ${BRASKO_JUCE_MAJOR_VERSION} from ${JUCE_MODULES_DIR}")

# JUCE 8 refuses MinGW in juce_TargetPlatform.h: say so before the build meets that #error.
if(MINGW AND BRASKO_JUCE_MAJOR_VERSION GREATER_EQUAL 8)
    message(FATAL_ERROR "JUCE ${BRASKO_JUCE_MAJOR_VERSION} does not build with MinGW-w64; "
                        "use JUCE 7 (Debian's juce-modules-source) for the MinGW-w64 build")
endif()

# Debian's JUCE switches its bundled codecs and image libraries off in juce_core.h and takes them
# from the system; a stock JUCE compiles its own copies into the modules.
file(STRINGS "${JUCE_MODULES_DIR}/juce_core/juce_core.h" juce_uses_system_libs REGEX "^#define JUCE_INCLUDE_ZLIB_CODE 0")
set(BRASKO_JUCE_SYSTEM_LIBS "")
if(juce_uses_system_libs)
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(BRASKO_SYSTEM_LIBS REQUIRED IMPORTED_TARGET
        flac vorbis vorbisenc vorbisfile ogg libpng libjpeg zlib)
    set(BRASKO_JUCE_SYSTEM_LIBS PkgConfig::BRASKO_SYSTEM_LIBS)
endif()

# JUCE 8 bundles the AAX SDK and itself leaves AAX out where the platform or compiler can't build it
# (Linux, GCC); JUCE 7 needs the SDK's path, and is kept from GCC the same way.
set(BRASKO_AAX_FORMAT "")
if(BRASKO_JUCE_MAJOR_VERSION GREATER_EQUAL 8)
    set(BRASKO_AAX_FORMAT AAX)
elseif(BRASKO_AAX_SDK_PATH AND NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    juce_set_aax_sdk_path("${BRASKO_AAX_SDK_PATH}")
    set(BRASKO_AAX_FORMAT AAX)
endif()

# GCC and Clang may fuse a multiply and an add unless told not to; Microsoft's compiler (since
# Visual Studio 2022) fuses nothing without /fp:contract.
set(BRASKO_EXACT_FP_OPTIONS "")
if(CMAKE_CXX_COMPILER_FRONTEND_VARIANT STREQUAL "MSVC")
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        set(BRASKO_EXACT_FP_OPTIONS /clang:-ffp-contract=off)
    endif()
elseif(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    set(BRASKO_EXACT_FP_OPTIONS -ffp-contract=off)
endif()

# JUCE 7 declares a template constructor of AudioPluginInstance whose body Clang 19 and later reject
# although it is never instantiated; delayed template parsing skips such bodies.
if(BRASKO_JUCE_MAJOR_VERSION EQUAL 7 AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang"
   AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 19)
    add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-fdelayed-template-parsing>)
endif()
