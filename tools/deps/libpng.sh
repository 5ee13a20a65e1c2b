# shellcheck shell=bash
# libpng, static, compiled file by file with the configuration it ships for
# builds without its own scripts, against the zlib in PREFIX (build_zlib).
#   build_libpng SRC PREFIX JOBS AR CC [CFLAG...]
build_libpng() {
    local src=$1 prefix=$2 jobs=$3 ar=$4 files=() name
    shift 4
    dep_log "building libpng"
    dep_unpack libpng "$src"
    cp "$src/scripts/pnglibconf.h.prebuilt" "$src/pnglibconf.h"
    for name in png pngerror pngget pngmem pngpread pngread pngrio pngrtran pngrutil \
        pngset pngtrans pngwio pngwrite pngwtran pngwutil; do
        files+=("$src/$name.c")
    done
    # Our zlib's header, not the host's.
    dep_compile_archive "$src/obj" "$prefix/lib/libpng16.a" "$jobs" "$ar" \
        "$1" -I"$src" -I"$prefix/include" "${@:2}" -- "${files[@]}"
    cp "$src/png.h" "$src/pngconf.h" "$src/pnglibconf.h" "$prefix/include/"
}
