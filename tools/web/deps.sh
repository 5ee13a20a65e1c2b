#!/usr/bin/env bash
# Builds the libraries the browser build links, from the pinned source
# archives (tools/deps), as static WebAssembly libraries: zlib, libpng, SDL2
# and Allegro (core, image add-on through libpng, primitives add-on, SDL back
# end). Prints the prefix that holds them (include/ and lib/).
#
#   tools/web/deps.sh
#
# The prefix is cached outside the clone (dep_cached in tools/deps/lib.sh),
# named by the builders and the archives they pin, the compiler's version and
# this script, so a second run prints it at once. Debian's emscripten ships
# none of these libraries, and its "ports" would download them, so each is
# built here, and only the parts the game uses: every CMake check runs the
# compiler, so zlib, libpng and SDL2 are compiled file by file with their own
# emscripten settings, and only Allegro goes through CMake, with everything
# the game does not use switched off.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source-path=SCRIPTDIR source=../deps/build.sh
source "$here/../deps/build.sh"

# emcc runs its JavaScript steps in node; when node is not Debian's own, it
# does not look in the folder where Debian installs acorn, which they need.
export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs"

jobs=${COMETFALL_JOBS:-2}

# build_libraries WORK PREFIX, for dep_cached.
build_libraries() {
    local work=$1 prefix=$2
    # The flags every library is compiled with. Size matters more than speed
    # here: the page is downloaded on every visit, and the frame's cost is in
    # WebGL, not in the library code. The sources' paths, which Allegro's
    # file names carry into the .wasm, are the same whatever the folder: the
    # page is the same bytes from every build.
    local cflags=(-Oz -w "-ffile-prefix-map=$work=.")
    build_zlib "$work/zlib" "$prefix" "$jobs" emar emcc "${cflags[@]}"
    build_libpng "$work/libpng" "$prefix" "$jobs" emar emcc "${cflags[@]}"
    # SDL's own switches for what Allegro never asks of it: no 2D renderer
    # (Allegro draws with OpenGL ES itself) and only the generic surface
    # blitters (its surfaces are the cursor's and the icon's), which
    # halves what SDL adds to the .wasm. Nor what the game never uses:
    # sound, joysticks and game controllers, sensors. Allegro's SDL back end
    # asks SDL for them all the same; the page's link sends that request,
    # and the two ways into Allegro's joystick driver, to
    # tools/web/left_out.cpp.
    build_sdl2 "$work/sdl2" "$prefix" "$jobs" emar emcc "${cflags[@]}" \
        -DSDL_RENDER_DISABLED=1 -DSDL_LEAN_AND_MEAN=1 \
        -DSDL_AUDIO_DISABLED=1 -DSDL_JOYSTICK_DISABLED=1 -DSDL_SENSOR_DISABLED=1
    # The SDL back end, waiting by sleep (the page has no threads).
    local allegro_options=(
        -DCMAKE_BUILD_TYPE=MinSizeRel
        -DCMAKE_C_FLAGS="${cflags[*]}"
        -DALLEGRO_SDL=ON -DWANT_WAIT_EVENT_SLEEP=ON -DWANT_IMAGE_PNG=ON
        -DSDL2_INCLUDE_DIR="$prefix/include/SDL2" -DSDL2_LIBRARY="$prefix/lib/libSDL2.a"
        -DPNG_PNG_INCLUDE_DIR="$prefix/include" -DPNG_LIBRARY="$prefix/lib/libpng16.a"
        -DZLIB_INCLUDE_DIR="$prefix/include" -DZLIB_LIBRARY="$prefix/lib/libz.a"
        -DWANT_ACODEC=OFF -DWANT_OPENAL=OFF -DWANT_ALLOW_SSE=OFF -DWANT_OPENSL=OFF
        -DWANT_PULSEAUDIO=OFF -DWANT_ALSA=OFF -DWANT_DSOUND=OFF -DWANT_FLAC=OFF
        -DWANT_MODAUDIO=OFF -DWANT_VORBIS=OFF -DWANT_OPUS=OFF -DWANT_MP3=OFF
    )
    build_allegro "$work/allegro" "$prefix" "$jobs" emcmake cmake -- "${allegro_options[@]}"
}

command -v emcc >/dev/null || dep_fail "deps: emcc not found (apt-get install emscripten binaryen)"
dep_cached web build_libraries "$(emcc --version | head -n 1)" "$(sha256sum "$0" | cut -d' ' -f1)"
