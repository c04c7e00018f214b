# Cross-compiling for 64-bit ARM (Linux, aarch64) with Debian's cross compiler
# (g++-aarch64-linux-gnu). Programs built for the target, the tests and their discovery by
# gtest_discover_tests, run under qemu's user-mode emulator (qemu-user). Only the engine and its
# tests are built this way (-DNUVEL_PLUGIN=OFF): see scripts/arm64-moteur.sh.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# Everything here is built by this one compiler: GCC's notes on how its own releases changed
# the passing of some arguments on aarch64 concern no code of ours.
set(CMAKE_CXX_FLAGS_INIT -Wno-psabi)

# The target's loader, C and C++ libraries are the cross compiler's, in /usr/aarch64-linux-gnu;
# its other libraries (libebur128) come from Debian's arm64 packages, in
# /usr/lib/aarch64-linux-gnu, next to that architecture's own C library. The loader looks in
# the cross compiler's folder first, so that it never loads a C library of another build than
# its own.
set(CMAKE_CROSSCOMPILING_EMULATOR
    qemu-aarch64 -L /usr/aarch64-linux-gnu -E LD_LIBRARY_PATH=/usr/aarch64-linux-gnu/lib)

# pkg-config describes the target's libraries, not the build machine's.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig)
