# Cross-compiling for 64-bit Windows (x86-64) with Debian's MinGW-w64 cross compiler, its POSIX
# threads flavour (g++-mingw-w64-x86-64-posix: std::thread and std::mutex over winpthreads).
# Programs built for the target, the tests and their discovery by gtest_discover_tests, run
# under Wine (wine64), through scripts/sous-wine.sh, in a Wine prefix of the build folder's own.
# Only the engine and its tests are built this way (-DNUVEL_PLUGIN=OFF): see
# scripts/windows-moteur.sh.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)

# The compiler's runtime (libgcc, libstdc++, winpthreads) is linked into each program, so that a
# test runs with no DLL of the compiler's beside it; the programs import only Windows' own DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

# The first program run in a fresh build creates the prefix (see the script).
set(CMAKE_CROSSCOMPILING_EMULATOR
    ${CMAKE_CURRENT_LIST_DIR}/../scripts/sous-wine.sh ${CMAKE_BINARY_DIR}/wine)

# pkg-config describes the target's libraries, never the build machine's: the cross compiler's
# folder (where Debian's MinGW packages install theirs), and the prefixes given in
# CMAKE_PREFIX_PATH (libebur128, built by scripts/windows-moteur.sh).
set(ENV{PKG_CONFIG_LIBDIR} /usr/x86_64-w64-mingw32/lib/pkgconfig)
