# shellcheck shell=bash
# zlib, static, compiled file by file: only the compression itself, since
# libpng needs none of the gz* file functions.
#   build_zlib SRC PREFIX JOBS AR CC [CFLAG...]
build_zlib() {
    local src=$1 prefix=$2 jobs=$3 ar=$4 files=() name
    shift 4
    dep_log "building zlib"
    dep_unpack zlib "$src"
    for name in adler32 compress crc32 deflate infback inffast inflate inftrees trees uncompr zutil; do
        files+=("$src/$name.c")
    done
    dep_compile_archive "$src/obj" "$prefix/lib/libz.a" "$jobs" "$ar" "$1" -I"$src" "${@:2}" \
        -- "${files[@]}"
    cp "$src/zlib.h" "$src/zconf.h" "$prefix/include/"
}
