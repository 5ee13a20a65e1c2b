#!/usr/bin/env bash
# Builds Cometfall for the browser with Debian's WebAssembly toolchain:
#
#   tools/web/build.sh
#
# writes build/web/site/ (index.html with the game's .js, .wasm and .data, its
# manifest, icons and service worker (sw.js, which keeps the files for
# offline play), all by relative paths: any static host serves it from any
# folder, and licences/) and beside it the zip that tools/platforms.tsv names
# (the same files, index.html at the root). It installs emscripten and
# binaryen when they are missing, and builds the libraries from the pinned
# archives first (tools/web/deps.sh, cached outside the clone;
# COMETFALL_DEPS_DIR names a folder holding the archives, which are
# downloaded otherwise).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source-path=SCRIPTDIR source=../lib.sh
source "$root/tools/lib.sh"
cd "$root"

out=build/web
jobs=${COMETFALL_JOBS:-2}

# emcc runs its JavaScript steps in node; when node is not Debian's own, it
# does not look in the folder where Debian installs acorn, which they need.
export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs"

build_game() {
    local prefix=$1
    # CMake keeps what pkg-config found: when the libraries' folder changes
    # (new archives, a new compiler), it must look again.
    if [[ "$(cat "$out/cmake/deps-prefix" 2>/dev/null)" != "$prefix" ]]; then
        rm -f "$out/cmake/CMakeCache.txt"
    fi
    # pkg-config finds Allegro's static libraries in the dependencies' folder,
    # and never the host's own: the folder is given as PKG_CONFIG_LIBDIR, the
    # list that replaces the host's, and as PKG_CONFIG_PATH, searched before
    # it. The second is what newer emscripten needs (Debian 13's 3.1.69, not
    # Debian 12's 3.1.6): its CMake toolchain file sets PKG_CONFIG_LIBDIR
    # itself, to its own system root's pkgconfig folders, over whatever the
    # environment says; PKG_CONFIG_PATH it leaves alone. The ELF hardening
    # flags (RELRO, PIE, fortify) mean nothing to WebAssembly, whose memory is
    # its own sandbox.
    PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig" PKG_CONFIG_PATH="$prefix/lib/pkgconfig" \
        emcmake cmake -S . -B "$out/cmake" -DCMAKE_BUILD_TYPE=MinSizeRel \
        -DCOMETFALL_TESTS=OFF -DCOMETFALL_HARDENING=OFF >"$out/configure.log" 2>&1 ||
        { tail -n 30 "$out/configure.log" >&2; return 1; }
    printf '%s\n' "$prefix" >"$out/cmake/deps-prefix"
    cmake --build "$out/cmake" -j "$jobs" --target cometfall cometfall-frames
}

# The page and the fixed boards' page (for the tests), each in its folder.
collect() {
    local name
    rm -rf "$out/site" "$out/boards" "$out/frames"
    mkdir -p "$out/site" "$out/frames"
    cp "$out/cmake/cometfall.html" "$out/site/index.html"
    for name in cometfall.js cometfall.wasm cometfall.data; do
        cp "$out/cmake/$name" "$out/site/"
    done
    for name in html js wasm data; do
        cp "$out/cmake/tools/frames/cometfall-frames.$name" "$out/frames/"
    done
    cp tools/web/manifest.webmanifest assets/web/icon-*.png "$out/site/"
    fix_package_id "$out/site"
    write_program_size "$out/site"
    tools/web/worker.sh "$out/site"
    write_licences "$out/site/licences"
}

# The licences of what is linked into the page's program: Allegro's, SDL2's,
# libpng's and zlib's from their archives, and Emscripten's runtime, its C
# library (musl) and its C++ library (libc++, under the Apache License 2.0
# with LLVM exceptions) as Debian's emscripten package gives them: its
# copyright file, musl's COPYRIGHT and the Apache License that the copyright
# file refers to.
write_licences() {
    local dir=$1 name
    mkdir -p "$dir"
    for name in allegro:LICENSE.txt sdl2:LICENSE.txt libpng:LICENSE zlib:LICENSE; do
        archive_licence "${name%%:*}" "${name#*:}" "$dir/${name%%:*}.txt"
    done
    system_licence /usr/share/doc/emscripten/copyright "$dir/emscripten.txt"
    system_licence /usr/share/emscripten/system/lib/libc/musl/COPYRIGHT "$dir/musl.txt"
    system_licence /usr/share/common-licenses/Apache-2.0 "$dir/apache-2.0.txt"
}

# emscripten names the .data file in the .js by a random id, used only by a
# browser-side cache the page does not turn on. An id made from the data's
# own hash keeps the .js (and the zip) the same bytes from one build to the
# next. Newer emscripten (Debian 13's) writes no id unless that cache is on:
# then there is nothing to fix.
fix_package_id() {
    local site=$1 hash id
    grep -Eq '"package_uuid": *"' "$site/cometfall.js" || return 0
    hash=$(sha256sum "$site/cometfall.data" | cut -c1-32)
    id="${hash:0:8}-${hash:8:4}-${hash:12:4}-${hash:16:4}-${hash:20:12}"
    sed -i -E "s/\"package_uuid\": *\"[0-9a-f-]+\"/\"package_uuid\":\"$id\"/" "$site/cometfall.js"
    grep -q "\"package_uuid\":\"$id\"" "$site/cometfall.js" ||
        { echo "build.sh: no package id found in cometfall.js" >&2; return 1; }
}

# The page's loading bar counts the program's bytes against its size, which
# only the build knows.
write_program_size() {
    local site=$1 bytes
    bytes=$(stat -c %s "$site/cometfall.wasm")
    sed -i -E "s/const wasmBytes = [0-9]+;/const wasmBytes = $bytes;/" "$site/index.html"
    grep -q "const wasmBytes = $bytes;" "$site/index.html" ||
        { echo "build.sh: no program size found in index.html" >&2; return 1; }
}

main() {
    tools/install-deps.sh --web >&2
    mkdir -p "$out"
    local prefix
    prefix=$(tools/web/deps.sh)
    build_game "$prefix"
    collect
    local zip
    zip="$out/$(platform_packages web "$(project_version "$out/cmake")")"
    rm -f "$zip"
    write_zip "$(source_date_epoch "$root")" "$out/site" "$zip" .
    echo "The page: $out/site/index.html (tools/web/serve.sh serves it)"
    echo "The zip:  $zip"
}

main "$@"
