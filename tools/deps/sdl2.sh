# shellcheck shell=bash
# SDL2 for the browser, static, compiled file by file (every CMake check
# would run the compiler). SDL2's own emscripten configuration
# (SDL_config_emscripten.h, chosen by SDL_config.h) decides what each file
# builds; a file of a part it leaves out compiles to nothing. So the list is
# the folders of the parts that apply.
#   build_sdl2 SRC PREFIX JOBS AR CC [CFLAG...]
build_sdl2() {
    local src=$1 prefix=$2 jobs=$3 ar=$4 files=() dir
    shift 4
    dep_log "building SDL2"
    dep_unpack sdl2 "$src"
    local dirs=(
        . atomic audio audio/dummy audio/disk audio/emscripten cpuinfo dynapi events file
        filesystem/emscripten haptic haptic/dummy joystick joystick/emscripten
        joystick/virtual libm loadso/dlopen locale locale/emscripten misc misc/emscripten
        power power/emscripten render render/software render/opengles2 sensor
        sensor/dummy stdlib thread thread/generic timer timer/unix video video/dummy
        video/emscripten video/yuv2rgb
    )
    for dir in "${dirs[@]}"; do
        files+=("$src/src/$dir"/*.c)
    done
    # SDL marks the JavaScript functions its files need with EM_JS_DEPS,
    # which Debian 12's emscripten (3.1.6) does not know yet. Only its audio
    # device needs any that 3.1.6 leaves out, and the game opens none.
    cat >"$src/em_js_deps.h" <<'HEADER'
#include <emscripten/emscripten.h>
#ifndef EM_JS_DEPS
#define EM_JS_DEPS(tag, deps)
#endif
HEADER
    dep_compile_archive "$src/obj" "$prefix/lib/libSDL2.a" "$jobs" "$ar" \
        "$1" -I"$src/include" -include "$src/em_js_deps.h" "${@:2}" -- "${files[@]}"
    mkdir -p "$prefix/include/SDL2"
    cp "$src"/include/*.h "$prefix/include/SDL2/"
}
