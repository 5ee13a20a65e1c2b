# Cross-compiling for 64-bit Windows with Debian's mingw-w64 (posix thread
# model: std::thread and std::mutex on winpthreads, which Allegro's C++
# callers and GoogleTest need).
#
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
#         -DCOMETFALL_WINDOWS_DEPS=<prefix of the cross-built libraries> ...
#
# tools/windows/build.sh passes the prefix that tools/windows/deps.sh made.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(cometfall_triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${cometfall_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${cometfall_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${cometfall_triple}-windres)
set(CMAKE_AR ${cometfall_triple}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${cometfall_triple}-gcc-ranlib-posix CACHE FILEPATH "")

# Libraries and headers come from the cross sysroot and the libraries built
# for it, never from the build machine; its programs are found as usual.
set(CMAKE_FIND_ROOT_PATH /usr/${cometfall_triple} ${COMETFALL_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# The checks CMake compiles see the same prefix.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES COMETFALL_WINDOWS_DEPS)

# pkg-config reads only the cross-built libraries' .pc files.
if(COMETFALL_WINDOWS_DEPS)
  set(ENV{PKG_CONFIG_LIBDIR} "${COMETFALL_WINDOWS_DEPS}/lib/pkgconfig")
  set(ENV{PKG_CONFIG_PATH} "")
  set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
endif()

# Tests and tools built for Windows run under Wine on the build machine.
find_program(COMETFALL_WINE wine)
if(COMETFALL_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${COMETFALL_WINE})
endif()
