# Cross-build for 64-bit Windows with MinGW-w64 from Debian
# (g++-mingw-w64-x86-64):
#   cmake -S . -B build-win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
#   cmake --build build-win
# The program links statically (C and C++ runtimes, winpthreads), so
# veloran.exe runs on a bare Windows without MinGW's DLLs.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VELORAN_MINGW_TRIPLE x86_64-w64-mingw32)
# The posix thread model: std::thread and std::mutex need it in GCC 12.
find_program(CMAKE_C_COMPILER NAMES ${VELORAN_MINGW_TRIPLE}-gcc-posix ${VELORAN_MINGW_TRIPLE}-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${VELORAN_MINGW_TRIPLE}-g++-posix ${VELORAN_MINGW_TRIPLE}-g++ REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${VELORAN_MINGW_TRIPLE}-windres REQUIRED)

# Libraries, headers and packages come from the MinGW tree only, never from
# the host's Linux ones; programs (cmake, ninja, windres) from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${VELORAN_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config looks only at .pc files built for Windows (none on a plain
# Debian, so the window's libraries are not found and the window is left out).
set(ENV{PKG_CONFIG_LIBDIR} "/usr/${VELORAN_MINGW_TRIPLE}/lib/pkgconfig:/usr/${VELORAN_MINGW_TRIPLE}/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
