#!/usr/bin/env bash
# Builds the libraries the portable Linux game links statically, once per
# machine, and prints the prefix they are installed in:
#   - zlib and libpng (tools/deps), static;
#   - Allegro (tools/deps), static: the core, the image add-on through that
#     libpng and zlib, and the primitives add-on. Its X11 driver uses only
#     X11, Xext, Xcursor, Xi, Xinerama and Xrandr (the other optional
#     extensions are off), and OpenGL through the classic libGL.so.1, without
#     GLU.
# The prefix's lib/pkgconfig also holds allegro-5.pc, allegro_image-5.pc and
# allegro_primitives-5.pc, which stand for the static libraries, so that the
# game's CMake finds them under the names it asks for (with --static). The
# prefix's lib/ holds libpng's and zlib's static archives alone, and is
# searched first, so the host's own libraries never stand in for them.
#
# Every C file is compiled with the game's hardening and with glibc-2.34.h
# first, so that the game asks the C library for no function version newer
# than 2.34.
#
# The prefix lives in the cache outside the clone (dep_cached in
# tools/deps/lib.sh), named by what decides its contents: the builders and
# the archives they pin, the compiler's version, the hardening flags, this
# script and glibc-2.34.h. A second run with the same inputs only prints it.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source-path=SCRIPTDIR source=../deps/build.sh
source "$here/../deps/build.sh"

jobs=${COMETFALL_JOBS:-2}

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
        cat >"$dir/$name-5.pc" <<PC
Name: $name
Description: $name, the static library (portable Linux build)
Version: $(dep_field allegro version)
Requires: $name-static-5
PC
    done
}

# build_libraries WORK PREFIX, for dep_cached.
build_libraries() {
    local work=$1 prefix=$2 compile
    # The sources' places leave no trace in what is built. Every file binds
    # its calls to the C library's versions of 2.34 (glibc-2.34.h).
    cp "$here/glibc-2.34.h" "$work/"
    read -r -a compile <<<"gcc $hardening -ffile-prefix-map=$work=. -include $work/glibc-2.34.h"
    build_zlib "$work/zlib" "$prefix" "$jobs" ar "${compile[@]}"
    build_libpng "$work/libpng" "$prefix" "$jobs" ar "${compile[@]}"
    # OpenGL_GL_PREFERENCE=LEGACY: libGL.so.1, which every desktop's OpenGL
    # has, rather than GLVND's libOpenGL.so.0 and libGLX.so.0, which not all
    # install. Allegro takes libOpenGL whenever CMake found it, whatever the
    # preference, so neither GLVND library is looked for (an empty path).
    # Allegro's CMake wants GLU found, though the library calls none of it;
    # it is left out of the link lines (write_pkgconfig).
    local allegro_options=(
        -DCMAKE_BUILD_TYPE=Release
        -DCMAKE_C_FLAGS_RELEASE="${compile[*]:1} -DNDEBUG"
        -DCMAKE_CXX_FLAGS_RELEASE="${compile[*]:1} -DNDEBUG"
        -DOpenGL_GL_PREFERENCE=LEGACY -DOPENGL_opengl_LIBRARY= -DOPENGL_glx_LIBRARY=
        -DWANT_IMAGE_PNG=ON -DWANT_X11=ON -DWANT_X11_XINERAMA=ON -DWANT_X11_XRANDR=ON
        -DPNG_PNG_INCLUDE_DIR="$prefix/include" -DPNG_LIBRARY="$prefix/lib/libpng16.a"
        -DZLIB_INCLUDE_DIR="$prefix/include" -DZLIB_LIBRARY="$prefix/lib/libz.a"
        -DWANT_ACODEC=OFF -DWANT_OPENAL=OFF -DWANT_PULSEAUDIO=OFF -DWANT_ALSA=OFF
        -DWANT_OSS=OFF -DWANT_FLAC=OFF -DWANT_MODAUDIO=OFF -DWANT_VORBIS=OFF -DWANT_OPUS=OFF
        -DWANT_MP3=OFF -DWANT_PYTHON_WRAPPER=OFF -DWANT_LUAJIT=OFF
        -DWANT_X11_XF86VIDMODE=OFF -DWANT_X11_XSCREENSAVER=OFF
    )
    build_allegro "$work/allegro" "$prefix" "$jobs" cmake -- "${allegro_options[@]}"
    write_pkgconfig "$prefix"
}

hardening=$(hardening_flags)
dep_cached linux build_libraries "$(gcc --version | head -n 1)" "$hardening" \
    "$(sha256sum "$0" "$here/glibc-2.34.h" | cut -d' ' -f1)"
