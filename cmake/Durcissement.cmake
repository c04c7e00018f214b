# Debian's full hardening for every binary we build on Linux, as the distribution builds its own
# packages (`DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags`): its hardening flags only,
# not its optimisation, debugging or path-mapping flags, which the build type decides.
#   - stack protector on every function with a local array or an address taken;
#   - fortified C library calls (bounds checked where the compiler knows the size);
#   - format strings checked, an unsafe one an error;
#   - relocations read-only after loading, every symbol bound at load (full RELRO), so that no
#     lazy binding happens later, on the audio thread or anywhere else.
# Executables are position independent by the compiler's default on Debian.
#
# NUVEL_DURCISSEMENT_COMPILATION holds the compile flags, for targets that replace their options
# (the instrumented builds in cmake/Nuvel.cmake keep them on every source, JUCE's included).

option(NUVEL_DURCISSEMENT "Build with Debian's hardening flags (Linux, GCC or clang)" ON)
set(NUVEL_DURCISSEMENT_COMPILATION)
if(NUVEL_DURCISSEMENT AND CMAKE_SYSTEM_NAME STREQUAL "Linux" AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    set(NUVEL_DURCISSEMENT_COMPILATION
        -fstack-protector-strong
        -Wformat -Werror=format-security
        # Only where optimising: the C library's checks need the compiler's object sizes.
        $<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>)
    add_compile_options(${NUVEL_DURCISSEMENT_COMPILATION})
    add_link_options(LINKER:-z,relro LINKER:-z,now)
endif()
