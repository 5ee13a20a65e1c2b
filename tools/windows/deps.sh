#!/usr/bin/env bash
# Cross-builds the libraries the Windows game and its tests link, once per
# machine, and prints the prefix they are installed in:
#   - Allegro (tools/deps/sources.tsv), static: the core, the image add-on
#     with Windows' own image loader (GDI+, so no libpng or zlib) and the
#     primitives add-on; nothing else;
#   - GoogleTest, from Debian's googletest package (/usr/src/googletest).
# The prefix lives in the cache outside the clone (tools/deps/lib.sh), named
# by what decides its contents: the Allegro archive's hash, the googletest
# package's version, the compiler's version, this script and the toolchain
# file. A second run with the same inputs only prints it.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source-path=SCRIPTDIR source=../deps/lib.sh
source "$root/tools/deps/lib.sh"

toolchain="$root/cmake/mingw-w64-x86_64.cmake"
compiler=x86_64-w64-mingw32-g++-posix
jobs=${COMETFALL_JOBS:-2}

cache=$(dep_cache_dir windows \
    "$(dep_field allegro sha256)" \
    "$(dpkg-query -W -f '${Version}' googletest)" \
    "$("$compiler" --version | head -n 1)" \
    "$(sha256sum "$0" "$toolchain" | cut -d' ' -f1)")
if [[ -f "$cache/complete" ]]; then
    printf '%s\n' "$cache/prefix"
    exit 0
fi

# Built beside the cache folder and moved into place only when complete, so
# that a build killed half way leaves nothing that looks finished.
work="$cache.part.$$"
trap 'rm -rf "$work"' EXIT
rm -rf "$work"
mkdir -p "$work"
prefix_tmp="$work/prefix"

# The hardening the game gets (cmake/Hardening.cmake, Windows branch), for
# the library code linked into the same executable. The source and build
# folders are mapped away, so that nothing of this machine's paths ends up in
# the game.
flags="-O2 -fstack-protector-strong -D_FORTIFY_SOURCE=2"
flags+=" -ffile-prefix-map=$work=."

echo "Building Allegro $(dep_field allegro version) for Windows in $work" >&2
dep_unpack allegro "$work/allegro"
cmake -S "$work/allegro" -B "$work/allegro-build" -G "Unix Makefiles" \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix_tmp" \
    -DCMAKE_C_FLAGS_RELEASE="$flags -DNDEBUG" \
    -DCMAKE_CXX_FLAGS_RELEASE="$flags -DNDEBUG" \
    -DSHARED=OFF \
    -DWANT_DOCS=OFF -DWANT_EXAMPLES=OFF -DWANT_DEMO=OFF -DWANT_TESTS=OFF \
    -DWANT_POPUP_EXAMPLES=OFF -DWANT_RELEASE_LOGGING=OFF \
    -DWANT_IMAGE=ON -DWANT_NATIVE_IMAGE_LOADER=ON \
    -DWANT_IMAGE_PNG=OFF -DWANT_IMAGE_JPG=OFF -DWANT_IMAGE_FREEIMAGE=OFF -DWANT_IMAGE_WEBP=OFF \
    -DWANT_PRIMITIVES=ON \
    -DWANT_FONT=OFF -DWANT_TTF=OFF -DWANT_AUDIO=OFF -DWANT_COLOR=OFF -DWANT_MEMFILE=OFF \
    -DWANT_PHYSFS=OFF -DWANT_NATIVE_DIALOG=OFF -DWANT_VIDEO=OFF \
    -DWANT_PYTHON_WRAPPER=OFF -DWANT_LUAJIT=OFF >"$work/allegro-configure.log" ||
    { cat "$work/allegro-configure.log" >&2; exit 1; }
cmake --build "$work/allegro-build" -j "$jobs" >"$work/allegro-build.log" ||
    { tail -n 40 "$work/allegro-build.log" >&2; exit 1; }
cmake --install "$work/allegro-build" >/dev/null

echo "Building GoogleTest for Windows" >&2
cmake -S /usr/src/googletest -B "$work/gtest-build" -G "Unix Makefiles" \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix_tmp" \
    -DBUILD_GMOCK=OFF -Dgtest_disable_pthreads=OFF >"$work/gtest-configure.log" ||
    { cat "$work/gtest-configure.log" >&2; exit 1; }
cmake --build "$work/gtest-build" -j "$jobs" >"$work/gtest-build.log" ||
    { tail -n 40 "$work/gtest-build.log" >&2; exit 1; }
cmake --install "$work/gtest-build" >/dev/null

# The .pc files name the prefix they were installed in; they are moved with
# it. Only the prefix is kept.
mkdir -p "$cache.new"
mv "$prefix_tmp" "$cache.new/prefix"
sed -i "s|$prefix_tmp|$cache/prefix|g" "$cache.new"/prefix/lib/pkgconfig/*.pc
find "$cache.new/prefix/lib/cmake" -name '*.cmake' -exec sed -i "s|$prefix_tmp|$cache/prefix|g" {} +
touch "$cache.new/complete"
rm -rf "$cache"
mv "$cache.new" "$cache"
printf '%s\n' "$cache/prefix"
