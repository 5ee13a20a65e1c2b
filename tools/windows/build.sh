#!/usr/bin/env bash
# Cross-builds Cometfall for 64-bit Windows on Debian, and packs it:
#   tools/windows/build.sh
# writes to build/windows/
#   cometfall-<version>-win64.zip        cometfall.exe, its three images and
#                                        README.txt, in a folder of that name
#   cometfall-<version>-win64-setup.exe  the installer (NSIS)
# It installs the Debian packages it needs (tools/install-deps.sh --windows),
# cross-builds Allegro and GoogleTest once per machine (tools/windows/deps.sh,
# cached outside the clone), then the game and its unit tests (build/windows/game).
#
# The archives of Allegro come from $COMETFALL_DEPS_DIR when it is set, and
# are downloaded from their URLs otherwise (tools/deps/sources.tsv).
# COMETFALL_WINDOWS_OUT=<folder> writes elsewhere than build/windows (the
# reproducibility check builds in two other folders). The zip, the executable
# and the installer are the same bytes whatever the folders, the time and the
# umask of the build: their time stamps are SOURCE_DATE_EPOCH, which is the
# last commit's time when it is not set.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source-path=SCRIPTDIR source=../lib.sh
source "$root/tools/lib.sh"
cd "$root"
out=${COMETFALL_WINDOWS_OUT:-build/windows}
[[ "$out" == /* ]] || out="$root/$out"
jobs=${COMETFALL_JOBS:-2}
triple=x86_64-w64-mingw32

tools/install-deps.sh --windows >&2

build_game() {
    local prefix=$1
    cmake -S "$root" -B "$out/game" -G "Unix Makefiles" \
        -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
        -DCOMETFALL_WINDOWS_DEPS="$prefix" \
        -DCMAKE_PREFIX_PATH="$prefix" \
        -DCMAKE_BUILD_TYPE=Release \
        -DCOMETFALL_TESTS="${COMETFALL_WINDOWS_TESTS:-ON}" >"$out/configure.log" ||
        { cat "$out/configure.log" >&2; exit 1; }
    cmake --build "$out/game" -j "$jobs"
}


# The game's folder as the zip and the installer hold it, with fixed modes and
# times: cometfall.exe (without its symbol table), the images, README.txt
# with Windows' line ends.
stage() {
    local dir=$1 version=$2 epoch=$3
    rm -rf "$dir"
    mkdir -p "$dir"
    "$triple-strip" -o "$dir/cometfall.exe" "$out/game/cometfall.exe"
    xargs -a assets/images.txt -I{} cp assets/{} "$dir/"
    sed "s/@PROJECT_VERSION@/$version/; s/\$/\r/" packaging/windows/README.txt.in >"$dir/README.txt"
    chmod 0755 "$dir"
    chmod 0644 "$dir"/*
    TZ=UTC touch -h -d "@$epoch" "$dir" "$dir"/*
}

make_installer() {
    local dir=$1 version=$2 setup=$3 size_kb
    size_kb=$(du -sk --apparent-size "$dir" | cut -f1)
    makensis -V2 -INPUTCHARSET UTF8 \
        -DVERSION="$version" -DSTAGE="$dir" -DICON="$out/game/packaging/windows/cometfall.ico" \
        -DSIZE_KB="$size_kb" -DOUTFILE="$setup" packaging/windows/installer.nsi >&2
}

main() {
    local prefix version epoch folder
    mkdir -p "$out"
    prefix=$(tools/windows/deps.sh)
    epoch=$(source_date_epoch)
    export SOURCE_DATE_EPOCH=$epoch
    build_game "$prefix"
    version=$(project_version "$out/game")
    folder="cometfall-$version-win64"
    stage "$out/stage/$folder" "$version" "$epoch"
    rm -f "$out/$folder.zip"
    write_zip "$out/stage" "$out/$folder.zip" "$folder"
    make_installer "$out/stage/$folder" "$version" "$out/$folder-setup.exe"
    echo "Built $out/$folder.zip and $out/$folder-setup.exe"
}

main
