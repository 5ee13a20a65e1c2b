# shellcheck shell=bash
# Allegro through its own CMake, static, as the game uses it: the core, the
# image add-on and the primitives add-on, and nothing of the demos, examples,
# tests, documentation or other add-ons. The options after `--` are the
# platform's: the build type and flags, its back ends, the image loader and
# anything else it switches off.
#   build_allegro SRC PREFIX JOBS CMAKE... -- [OPTION...]
build_allegro() {
    local src=$1 prefix=$2 jobs=$3 name off=()
    shift 3
    dep_log "building Allegro $(dep_field allegro version)"
    dep_unpack allegro "$src"
    for name in WANT_DEMO WANT_EXAMPLES WANT_TESTS WANT_DOCS WANT_POPUP_EXAMPLES SHARED \
        WANT_RELEASE_LOGGING WANT_FONT WANT_TTF WANT_AUDIO WANT_COLOR WANT_MEMFILE \
        WANT_PHYSFS WANT_NATIVE_DIALOG WANT_VIDEO WANT_IMAGE_JPG WANT_IMAGE_WEBP \
        WANT_IMAGE_FREEIMAGE; do
        off+=("-D$name=OFF")
    done
    dep_cmake_install "$src" "$src/build" "$prefix" "$jobs" "$@" \
        -DWANT_IMAGE=ON -DWANT_PRIMITIVES=ON "${off[@]}"
}
