# The engine's floating-point and instruction-set options, spelled for each compiler: GCC and
# clang (Linux, MinGW, Apple clang), MSVC, and clang-cl (MSVC's command line, clang's code
# generation).
#   NUVEL_SANS_CONTRACTION  no fused multiply-add the source did not write
#   NUVEL_OPTIONS_AVX2      the two-band kernel: AVX2 and FMA
#   NUVEL_OPTIONS_AVX512    the four-band kernel: AVX-512 F, DQ, VL and FMA
#   NUVEL_OPTIONS_XGETBV    the processor's detection (the XGETBV intrinsic)
# The last three are empty where the build does not target x86-64: the kernels then build as
# stubs. A macOS build for both processors at once (CMAKE_OSX_ARCHITECTURES "x86_64;arm64")
# gives the options to its x86-64 half only, each after the driver's -Xarch_x86_64: set them with
# nuvel_options_source, which keeps every repeated -Xarch_x86_64 in place.
include_guard(GLOBAL)

set(nuvel_x86 OFF)
set(nuvel_prefixe "")
if(CMAKE_OSX_ARCHITECTURES MATCHES "x86_64")
    set(nuvel_x86 ON)
    if(CMAKE_OSX_ARCHITECTURES MATCHES ";")
        set(nuvel_prefixe "-Xarch_x86_64;")
    endif()
elseif(NOT CMAKE_OSX_ARCHITECTURES AND CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64|x64)$")
    set(nuvel_x86 ON)
endif()

if(MSVC AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    # clang-cl: MSVC's /fp:precise still lets clang fuse within an expression.
    set(NUVEL_SANS_CONTRACTION /clang:-ffp-contract=off)
    set(nuvel_avx2 /clang:-mavx2 /clang:-mfma)
    set(nuvel_avx512 /clang:-mavx512f /clang:-mavx512dq /clang:-mavx512vl /clang:-mfma)
    set(nuvel_xgetbv /clang:-mxsave)
elseif(MSVC)
    # MSVC fuses only under /fp:fast or /fp:contract; /arch:AVX2 and /arch:AVX512 include FMA,
    # and its intrinsics need no option of their own.
    set(NUVEL_SANS_CONTRACTION /fp:precise)
    set(nuvel_avx2 /arch:AVX2)
    set(nuvel_avx512 /arch:AVX512)
    set(nuvel_xgetbv)
else()
    set(NUVEL_SANS_CONTRACTION -ffp-contract=off)
    set(nuvel_avx2 -mavx2 -mfma)
    set(nuvel_avx512 -mavx512f -mavx512dq -mavx512vl -mfma -mprefer-vector-width=512)
    set(nuvel_xgetbv -mxsave)
endif()

set(NUVEL_OPTIONS_AVX2)
set(NUVEL_OPTIONS_AVX512)
set(NUVEL_OPTIONS_XGETBV)
if(nuvel_x86)
    foreach(jeu IN ITEMS avx2 avx512 xgetbv)
        string(TOUPPER ${jeu} nom)
        foreach(option IN LISTS nuvel_${jeu})
            list(APPEND NUVEL_OPTIONS_${nom} ${nuvel_prefixe}${option})
        endforeach()
    endforeach()
endif()

# nuvel_options_source(<source> <options…>): compiles one source of the current directory with
# these options besides its target's. (As a string, so that CMake merges no repeated option.)
function(nuvel_options_source source)
    if(ARGN)
        list(JOIN ARGN " " options)
        set_property(SOURCE ${source} APPEND_STRING PROPERTY COMPILE_FLAGS " ${options}")
    endif()
endfunction()
