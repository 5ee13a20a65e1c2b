#!/usr/bin/env bash
# Builds the libraries the browser build links, from the pinned source
# archives (tools/deps/sources.tsv), as static WebAssembly libraries: zlib,
# libpng, SDL2 and Allegro (core, image add-on through libpng, primitives
# add-on, SDL back end). Prints the folder that holds them (include/ and lib/).
#
#   tools/web/deps.sh
#
# The result is cached outside the clone, keyed by the archives' hashes, the
# compiler's version and this script, so a second run prints the folder at
# once. Debian's emscripten ships none of these libraries, and its "ports"
# would download them, so each is built here, and only the parts the game
# uses: every CMake check runs the compiler, so zlib, libpng and SDL2 are
# compiled file by file with their own emscripten settings, and only Allegro
# goes through CMake, with everything the game does not use switched off.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=../deps/lib.sh
source "$here/../deps/lib.sh"

# emcc runs its JavaScript steps in node; when node is not Debian's own, it
# does not look in the folder where Debian installs acorn, which they need.
export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs"

# The flags every library is compiled with. Size matters more than speed
# here: the page is downloaded on every visit, and the frame's cost is in
# WebGL, not in the library code.
cflags=(-Oz -w)
extra_flags=()
work=""

log() { echo "deps: $*" >&2; }

# Compiles the C files given after `--` into objects in OUT and archives
# them as LIB, two at a time (the machines building this have few cores).
compile_archive() {
    local out=$1 lib=$2
    shift 3
    mkdir -p "$out"
    local file
    for file in "$@"; do
        printf '%s\0' "$file"
    done | xargs -0 -P2 -I{} sh -c \
        'o="$1/$(echo "$2" | tr / _).o"; shift 2; exec emcc "$@" -c "$0" -o "$o"' \
        {} "$out" "{}" "${extra_flags[@]}" "${cflags[@]}"
    emar rcs "$lib" "$out"/*.o
}

build_zlib() {
    local src=$1 prefix=$2
    dep_unpack zlib "$src"
    # Only the compression itself: libpng needs no gz* file functions.
    local files=()
    local name
    for name in adler32 compress crc32 deflate infback inffast inflate inftrees trees uncompr zutil; do
        files+=("$src/$name.c")
    done
    extra_flags=(-I"$src")
    compile_archive "$src/obj" "$prefix/lib/libz.a" -- "${files[@]}"
    cp "$src/zlib.h" "$src/zconf.h" "$prefix/include/"
}

build_libpng() {
    local src=$1 prefix=$2
    dep_unpack libpng "$src"
    # The configuration libpng ships for builds without its own scripts.
    cp "$src/scripts/pnglibconf.h.prebuilt" "$src/pnglibconf.h"
    local files=()
    local name
    for name in png pngerror pngget pngmem pngpread pngread pngrio pngrtran pngrutil \
        pngset pngtrans pngwio pngwrite pngwtran pngwutil; do
        files+=("$src/$name.c")
    done
    extra_flags=(-I"$src" -I"$prefix/include")
    compile_archive "$src/obj" "$prefix/lib/libpng16.a" -- "${files[@]}"
    cp "$src/png.h" "$src/pngconf.h" "$src/pnglibconf.h" "$prefix/include/"
}

# SDL2's own emscripten configuration (SDL_config_emscripten.h, chosen by
# SDL_config.h) decides what each file builds; a file of a part it leaves out
# compiles to nothing. So the list is the folders of the parts that apply.
build_sdl2() {
    local src=$1 prefix=$2
    dep_unpack sdl2 "$src"
    local dirs=(
        . atomic audio audio/dummy audio/disk audio/emscripten cpuinfo dynapi events file
        filesystem/emscripten haptic haptic/dummy joystick joystick/emscripten
        joystick/virtual libm loadso/dlopen locale locale/emscripten misc misc/emscripten
        power power/emscripten render render/software render/opengles2 sensor
        sensor/dummy stdlib thread thread/generic timer timer/unix video video/dummy
        video/emscripten video/yuv2rgb
    )
    local files=() dir
    for dir in "${dirs[@]}"; do
        files+=("$src/src/$dir"/*.c)
    done
    # SDL marks the JavaScript functions its files need with EM_JS_DEPS,
    # which Debian 12's emscripten (3.1.6) does not know yet. Only its audio
    # device needs any that 3.1.6 leaves out, and the game opens none.
    cat >"$src/em_js_deps.h" <<'EOF2'
#include <emscripten/emscripten.h>
#ifndef EM_JS_DEPS
#define EM_JS_DEPS(tag, deps)
#endif
EOF2
    extra_flags=(-I"$src/include" -include "$src/em_js_deps.h")
    compile_archive "$src/obj" "$prefix/lib/libSDL2.a" -- "${files[@]}"
    mkdir -p "$prefix/include/SDL2"
    cp "$src"/include/*.h "$prefix/include/SDL2/"
}

# Allegro through its own CMake, with the SDL back end and waiting by sleep
# (the page has no threads), and nothing the game does not use.
build_allegro() {
    local src=$1 prefix=$2
    dep_unpack allegro "$src"
    local off=(
        WANT_DEMO WANT_EXAMPLES WANT_TESTS WANT_DOCS WANT_FONT WANT_TTF WANT_AUDIO
        WANT_ACODEC WANT_COLOR WANT_MEMFILE WANT_PHYSFS WANT_NATIVE_DIALOG WANT_VIDEO
        WANT_OPENAL WANT_ALLOW_SSE WANT_IMAGE_JPG WANT_IMAGE_WEBP WANT_IMAGE_FREEIMAGE
        WANT_RELEASE_LOGGING WANT_POPUP_EXAMPLES SHARED WANT_OPENSL WANT_PULSEAUDIO
        WANT_ALSA WANT_DSOUND WANT_FLAC WANT_MODAUDIO WANT_VORBIS WANT_OPUS WANT_MP3
    )
    local options=() name
    for name in "${off[@]}"; do
        options+=("-D$name=OFF")
    done
    emcmake cmake -S "$src" -B "$src/build" -G "Unix Makefiles" \
        -DCMAKE_BUILD_TYPE=MinSizeRel \
        -DCMAKE_C_FLAGS="${cflags[*]}" \
        -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DALLEGRO_SDL=ON -DWANT_WAIT_EVENT_SLEEP=ON \
        -DWANT_IMAGE=ON -DWANT_IMAGE_PNG=ON -DWANT_PRIMITIVES=ON \
        -DSDL2_INCLUDE_DIR="$prefix/include/SDL2" -DSDL2_LIBRARY="$prefix/lib/libSDL2.a" \
        -DPNG_PNG_INCLUDE_DIR="$prefix/include" -DPNG_LIBRARY="$prefix/lib/libpng16.a" \
        -DZLIB_INCLUDE_DIR="$prefix/include" -DZLIB_LIBRARY="$prefix/lib/libz.a" \
        "${options[@]}" >"$src/configure.log" 2>&1 ||
        { tail -n 30 "$src/configure.log" >&2; return 1; }
    cmake --build "$src/build" -j2 >"$src/build.log" 2>&1 ||
        { tail -n 30 "$src/build.log" >&2; return 1; }
    cmake --install "$src/build" >/dev/null
}

main() {
    command -v emcc >/dev/null || dep_fail "deps: emcc not found (apt-get install emscripten binaryen)"
    local keys=() name
    for name in zlib libpng sdl2 allegro; do
        keys+=("$name $(dep_field "$name" sha256)")
    done
    keys+=("$(emcc --version | head -n 1)" "$(sha256sum "$0" | cut -d' ' -f1)")
    local cache
    cache=$(dep_cache_dir web "${keys[@]}")
    if [[ -f "$cache/done" ]]; then
        printf '%s\n' "$cache"
        return
    fi
    # Built beside its place and moved there only when complete, so that an
    # interrupted build is never taken for a finished one.
    work="$cache.part.$$"
    # The sources' paths, which Allegro's file names carry into the .wasm, the
    # same whatever the folder: the page is the same bytes from every build.
    cflags+=("-ffile-prefix-map=$work=.")
    rm -rf "$work"
    mkdir -p "$work/prefix/include" "$work/prefix/lib"
    trap 'rm -rf "$work"' EXIT
    local start=$SECONDS
    log "building zlib";    build_zlib "$work/zlib" "$work/prefix"
    log "building libpng";  build_libpng "$work/libpng" "$work/prefix"
    log "building SDL2";    build_sdl2 "$work/sdl2" "$work/prefix"
    log "building Allegro"; build_allegro "$work/allegro" "$work/prefix"
    log "built in $((SECONDS - start)) s"
    touch "$work/prefix/done"
    rm -rf "$cache"
    mv "$work/prefix" "$cache"
    printf '%s\n' "$cache"
}

main "$@"
