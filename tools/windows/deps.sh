#!/usr/bin/env bash
# Cross-builds the libraries the Windows game and its tests link, once per
# machine, and prints the prefix they are installed in:
#   - Allegro (tools/deps), static: the core, the image add-on with Windows'
#     own image loader (GDI+, so no libpng or zlib) and the primitives add-on;
#   - GoogleTest, from Debian's googletest package (/usr/src/googletest).
# The prefix lives in the cache outside the clone (dep_cached in
# tools/deps/lib.sh), named by what decides its contents: the builders and
# the archives they pin, the googletest package's version, the compiler's
# version, this script and the toolchain file. A second run with the same
# inputs only prints it.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source-path=SCRIPTDIR source=../deps/build.sh
source "$here/../deps/build.sh"

toolchain="$(cd "$here/../../cmake" && pwd)/mingw-w64-x86_64.cmake"
compiler=x86_64-w64-mingw32-g++-posix
jobs=${COMETFALL_JOBS:-2}

# build_libraries WORK PREFIX, for dep_cached.
build_libraries() {
    local work=$1 prefix=$2
    # The hardening the game gets (cmake/Hardening.cmake, Windows branch),
    # for the library code linked into the same executable. The build folder
    # is mapped away, so that nothing of this machine's paths ends up in the
    # game.
    local flags="-O2 -fstack-protector-strong -D_FORTIFY_SOURCE=2 -ffile-prefix-map=$work=."
    local allegro_options=(
        -DCMAKE_TOOLCHAIN_FILE="$toolchain"
        -DCMAKE_BUILD_TYPE=Release
        -DCMAKE_C_FLAGS_RELEASE="$flags -DNDEBUG"
        -DCMAKE_CXX_FLAGS_RELEASE="$flags -DNDEBUG"
        -DWANT_NATIVE_IMAGE_LOADER=ON -DWANT_IMAGE_PNG=OFF
        -DWANT_PYTHON_WRAPPER=OFF -DWANT_LUAJIT=OFF
    )
    build_allegro "$work/allegro" "$prefix" "$jobs" cmake -- "${allegro_options[@]}"
    dep_log "building GoogleTest"
    dep_cmake_install /usr/src/googletest "$work/gtest-build" "$prefix" "$jobs" cmake -- \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
        -DBUILD_GMOCK=OFF -Dgtest_disable_pthreads=OFF
}

dep_cached windows build_libraries \
    "$(dpkg-query -W -f '${Version}' googletest)" \
    "$("$compiler" --version | head -n 1)" \
    "$(sha256sum "$0" "$toolchain" | cut -d' ' -f1)"
