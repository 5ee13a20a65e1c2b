#!/usr/bin/env bash
# Builds the libraries the portable Linux game links statically, once per
# machine, and prints the prefix they are installed in:
#   - zlib and libpng (tools/deps/sources.tsv), static, compiled file by file;
#   - Allegro (tools/deps/sources.tsv), static: the core, the image add-on
#     through that libpng and zlib, and the primitives add-on; nothing else.
#     Its X11 driver uses only X11, Xext, Xcursor, Xi, Xinerama and Xrandr
#     (the other optional extensions are off), and OpenGL through the classic
#     libGL.so.1, without GLU.
# The prefix's lib/pkgconfig also holds allegro-5.pc, allegro_image-5.pc and
# allegro_primitives-5.pc, which stand for the static libraries, so that the
# game's CMake finds them under the names it asks for (with --static). The
# prefix's lib/ holds libpng's and zlib's static archives alone, and is
# searched first, so the host's own libraries never stand in for them.
#
# Every C file is compiled with glibc-2.34.h first, so that the game asks the
# C library for no function version newer than 2.34.
#
# The prefix lives in the cache outside the clone (tools/deps/lib.sh), named
# by what decides its contents: the archives' hashes, the compiler's version,
# the hardening flags, this script and glibc-2.34.h. A second run with the same inputs only
# prints it.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
here="$root/tools/linux"
# shellcheck source-path=SCRIPTDIR source=../deps/lib.sh
source "$root/tools/deps/lib.sh"

jobs=${COMETFALL_JOBS:-2}
work=""
log() { echo "deps: $*" >&2; }

# The hardening the game gets (cmake/Hardening.cmake): what dpkg-buildflags
# gives with hardening=+all, without its debug information and its own path
# map, and with stack-clash and control-flow protection, which dpkg 1.21 does
# not give yet.
hardening_flags() {
    local flags=() flag
    for flag in $(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get CPPFLAGS) \
        $(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get CFLAGS); do
        case $flag in
        -g | -ffile-prefix-map=*) ;;
        *) flags+=("$flag") ;;
        esac
    done
    for flag in -fstack-clash-protection -fcf-protection; do
        [[ " ${flags[*]} " == *" $flag "* ]] || flags+=("$flag")
    done
    printf '%s\n' "${flags[*]}"
}

# Compiles the C files given after `--` into objects in OUT and archives
# them as LIB, two at a time.
compile_archive() {
    local out=$1 lib=$2
    shift 3
    mkdir -p "$out"
    local file
    for file in "$@"; do
        printf '%s\0' "$file"
    done | xargs -0 -P "$jobs" -I{} sh -c \
        'o="$1/$(basename "$2" .c).o"; shift 2; exec gcc "$@" -c "$0" -o "$o"' \
        {} "$out" "{}" "${include_flags[@]}" "${cflags[@]}"
    # D: no owners, times or modes in the archive, the same bytes every time.
    (cd "$out" && find . -name '*.o' | LC_ALL=C sort | xargs ar rcsD "$lib")
}

build_zlib() {
    local src=$1 prefix=$2 files=() name
    dep_unpack zlib "$src"
    # Only the compression itself: libpng needs no gz* file functions.
    for name in adler32 compress crc32 deflate infback inffast inflate inftrees trees uncompr zutil; do
        files+=("$src/$name.c")
    done
    include_flags=(-I"$src")
    compile_archive "$src/obj" "$prefix/lib/libz.a" -- "${files[@]}"
    cp "$src/zlib.h" "$src/zconf.h" "$prefix/include/"
}

build_libpng() {
    local src=$1 prefix=$2 files=() name
    dep_unpack libpng "$src"
    # The configuration libpng ships for builds without its own scripts.
    cp "$src/scripts/pnglibconf.h.prebuilt" "$src/pnglibconf.h"
    for name in png pngerror pngget pngmem pngpread pngread pngrio pngrtran pngrutil \
        pngset pngtrans pngwio pngwrite pngwtran pngwutil; do
        files+=("$src/$name.c")
    done
    # Our zlib's header, not the host's.
    include_flags=(-I"$src" -I"$prefix/include")
    compile_archive "$src/obj" "$prefix/lib/libpng16.a" -- "${files[@]}"
    cp "$src/png.h" "$src/pngconf.h" "$src/pnglibconf.h" "$prefix/include/"
}

build_allegro() {
    local src=$1 prefix=$2 options=() name
    dep_unpack allegro "$src"
    for name in WANT_DEMO WANT_EXAMPLES WANT_TESTS WANT_DOCS WANT_FONT WANT_TTF WANT_AUDIO \
        WANT_ACODEC WANT_COLOR WANT_MEMFILE WANT_PHYSFS WANT_NATIVE_DIALOG WANT_VIDEO \
        WANT_OPENAL WANT_IMAGE_JPG WANT_IMAGE_WEBP WANT_IMAGE_FREEIMAGE WANT_RELEASE_LOGGING \
        WANT_POPUP_EXAMPLES WANT_PULSEAUDIO WANT_ALSA WANT_OSS WANT_FLAC WANT_MODAUDIO \
        WANT_VORBIS WANT_OPUS WANT_MP3 WANT_PYTHON_WRAPPER WANT_LUAJIT SHARED \
        WANT_X11_XF86VIDMODE WANT_X11_XSCREENSAVER; do
        options+=("-D$name=OFF")
    done
    # OpenGL_GL_PREFERENCE=LEGACY: libGL.so.1, which every desktop's OpenGL
    # has, rather than GLVND's libOpenGL.so.0 and libGLX.so.0, which not all
    # install. Allegro takes libOpenGL whenever CMake found it, whatever the
    # preference, so neither GLVND library is looked for (an empty path).
    # Allegro's CMake wants GLU found, though the library calls none of it;
    # it is left out of the link lines below.
    cmake -S "$src" -B "$src/build" -G "Unix Makefiles" \
        -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_C_FLAGS_RELEASE="${cflags[*]} -DNDEBUG" \
        -DCMAKE_CXX_FLAGS_RELEASE="${cflags[*]} -DNDEBUG" \
        -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DOpenGL_GL_PREFERENCE=LEGACY -DOPENGL_opengl_LIBRARY= -DOPENGL_glx_LIBRARY= \
        -DWANT_IMAGE=ON -DWANT_IMAGE_PNG=ON -DWANT_PRIMITIVES=ON \
        -DWANT_X11=ON -DWANT_X11_XINERAMA=ON -DWANT_X11_XRANDR=ON \
        -DPNG_PNG_INCLUDE_DIR="$prefix/include" -DPNG_LIBRARY="$prefix/lib/libpng16.a" \
        -DZLIB_INCLUDE_DIR="$prefix/include" -DZLIB_LIBRARY="$prefix/lib/libz.a" \
        "${options[@]}" >"$src/configure.log" 2>&1 ||
        { tail -n 30 "$src/configure.log" >&2; return 1; }
    cmake --build "$src/build" -j "$jobs" >"$src/build.log" 2>&1 ||
        { tail -n 30 "$src/build.log" >&2; return 1; }
    cmake --install "$src/build" >/dev/null
}

# The .pc files: libpng and zlib by their names, found in this prefix's
# lib/ before any other folder (its -L comes first; it holds only the static
# archives, and CMake looks for each library in it before the system's), no
# GLU and no session-management libraries, which Allegro does not call; and
# the names the game's CMake asks for.
write_pkgconfig() {
    local prefix=$1 dir="$1/lib/pkgconfig" name
    sed -i -E \
        -e 's#(^| )[^ ]*/lib(png16|z)\.a\b#\1-l\2#g' \
        -e 's#(^| )-lpng\b#\1-lpng16#g' \
        -e 's#(^| )(-l(GLU|SM|ICE)|[^ ]*/lib(GLU|SM|ICE)\.so)\b##g' \
        "$dir"/allegro*-static-5.pc
    for name in allegro allegro_image allegro_primitives; do
        cat >"$dir/$name-5.pc" <<EOF
Name: $name
Description: $name, the static library (portable Linux build)
Version: $(dep_field allegro version)
Requires: $name-static-5
EOF
    done
}

main() {
    local keys=() name cache flags
    flags=$(hardening_flags)
    for name in zlib libpng allegro; do
        keys+=("$name $(dep_field "$name" sha256)")
    done
    keys+=("$(gcc --version | head -n 1)" "$flags" "$(sha256sum "$0" "$here/glibc-2.34.h" | cut -d' ' -f1)")
    cache=$(dep_cache_dir linux "${keys[@]}")
    if [[ -f "$cache/complete" ]]; then
        printf '%s\n' "$cache/prefix"
        return
    fi
    # Built beside the cache folder and moved into place only when complete,
    # so that a build killed half way leaves nothing that looks finished.
    work="$cache.part.$$"
    trap 'rm -rf "$work"' EXIT
    rm -rf "$work"
    mkdir -p "$work/prefix/include" "$work/prefix/lib"
    # The sources' places leave no trace in what is built. Every file binds
    # its calls to the C library's versions of 2.34 (glibc-2.34.h).
    cp "$here/glibc-2.34.h" "$work/"
    read -r -a cflags <<<"$flags -ffile-prefix-map=$work=. -include $work/glibc-2.34.h"
    local start=$SECONDS
    log "building zlib"; build_zlib "$work/zlib" "$work/prefix"
    log "building libpng"; build_libpng "$work/libpng" "$work/prefix"
    log "building Allegro"; build_allegro "$work/allegro" "$work/prefix"
    write_pkgconfig "$work/prefix"
    log "built in $((SECONDS - start)) s"
    # The .pc and CMake files name the prefix they were installed in; they
    # are moved with it.
    mkdir -p "$cache.new"
    mv "$work/prefix" "$cache.new/prefix"
    sed -i "s|$work/prefix|$cache/prefix|g" "$cache.new"/prefix/lib/pkgconfig/*.pc
    find "$cache.new/prefix/lib/cmake" -name '*.cmake' -exec sed -i "s|$work/prefix|$cache/prefix|g" {} + 2>/dev/null || true
    touch "$cache.new/complete"
    rm -rf "$cache"
    mv "$cache.new" "$cache"
    printf '%s\n' "$cache/prefix"
}

main "$@"
