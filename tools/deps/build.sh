# shellcheck shell=bash
# Sourced by each platform's deps.sh: the one builder of each library that
# the Windows, browser and portable Linux builds take from the pinned archives
# (sources.tsv), one file each, and the two ways they build:
#
#   build_zlib SRC PREFIX JOBS AR CC [CFLAG...]       zlib.sh
#   build_libpng SRC PREFIX JOBS AR CC [CFLAG...]     libpng.sh
#   build_sdl2 SRC PREFIX JOBS AR CC [CFLAG...]       sdl2.sh
#   build_allegro SRC PREFIX JOBS CMAKE... -- [OPTION...]   allegro.sh
#
# Each unpacks its archive into SRC and installs its headers and static
# library into PREFIX (include/ and lib/). The platform says only what is its
# own: the compiler and archiver with its flags, or the CMake command
# (emcmake's, say) with the options that pick the toolchain and what is built.
# dep_cached (lib.sh) builds them once into the cache.

# shellcheck source-path=SCRIPTDIR
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
# shellcheck source-path=SCRIPTDIR
source "$(dirname "${BASH_SOURCE[0]}")/zlib.sh"
# shellcheck source-path=SCRIPTDIR
source "$(dirname "${BASH_SOURCE[0]}")/libpng.sh"
# shellcheck source-path=SCRIPTDIR
source "$(dirname "${BASH_SOURCE[0]}")/sdl2.sh"
# shellcheck source-path=SCRIPTDIR
source "$(dirname "${BASH_SOURCE[0]}")/allegro.sh"

dep_log() { echo "deps: $*" >&2; }

# Compiles the C files given after `--` into OUT, JOBS at a time, each object
# named after its file (no two files may share a name), and archives them as
# LIB in name order, without owners, times or modes: the same bytes every
# time.
#   dep_compile_archive OUT LIB JOBS AR CC [FLAG...] -- FILE...
dep_compile_archive() {
    local out=$1 lib=$2 jobs=$3 ar=$4 compile=() file
    shift 4
    while [[ $1 != -- ]]; do
        compile+=("$1")
        shift
    done
    shift
    mkdir -p "$out"
    # shellcheck disable=SC2016 # expanded by sh, for each file
    for file in "$@"; do
        printf '%s\0' "$file"
    done | xargs -0 -P "$jobs" -I{} sh -c \
        'o="$1/$(basename "$2" .c).o"; shift 2; exec "$@" -c "$0" -o "$o"' \
        {} "$out" "{}" "${compile[@]}"
    (cd "$out" && find . -name '*.o' | LC_ALL=C sort | xargs "$ar" rcsD "$lib")
}

# Configures the CMake project in SRC with the command given (cmake, or
# emcmake cmake) and the options after `--`, builds it in BUILD, JOBS at a
# time, and installs it into PREFIX. A failing step shows its log's end.
#   dep_cmake_install SRC BUILD PREFIX JOBS CMAKE... -- [OPTION...]
dep_cmake_install() {
    local src=$1 build=$2 prefix=$3 jobs=$4 cmake=()
    shift 4
    while [[ $1 != -- ]]; do
        cmake+=("$1")
        shift
    done
    shift
    mkdir -p "$build"
    "${cmake[@]}" -S "$src" -B "$build" -G "Unix Makefiles" -DCMAKE_INSTALL_PREFIX="$prefix" \
        "$@" >"$build/configure.log" 2>&1 ||
        { tail -n 30 "$build/configure.log" >&2; return 1; }
    cmake --build "$build" -j "$jobs" >"$build/build.log" 2>&1 ||
        { tail -n 30 "$build/build.log" >&2; return 1; }
    cmake --install "$build" >/dev/null
}
