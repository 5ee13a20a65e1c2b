#!/usr/bin/env bash
# Cross-builds Cometfall for 64-bit Windows on Debian, and packs it:
#   tools/windows/build.sh
# writes to build/windows/ the two packages that tools/platforms.tsv names:
#   the zip     cometfall.exe, its three images, README.txt and licences/, in
#               a folder named as the zip is
#   the setup   the installer (NSIS)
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


# The licences of what is linked into cometfall.exe: Allegro's from its
# archive; the GCC runtime library exception under which libstdc++ and libgcc
# are linked statically, from the cross compiler's copyright file; and
# Debian's copyright file of mingw-w64, whose C runtime and winpthreads
# (the threads of the POSIX thread model) are linked in too. The installer
# takes them as it takes every staged file (write_installer_files).
write_licences() {
    local dir=$1 gcc_copyright=/usr/share/doc/gcc-mingw-w64-base/copyright gcc_version
    gcc_version=$("$triple-g++-posix" -dumpversion)
    mkdir -p "$dir"
    archive_licence allegro LICENSE.txt "$dir/allegro.txt"
    gcc_runtime_exception "$gcc_copyright" "$dir/gcc-runtime-library-exception.txt" \
        "The game is linked statically with the C++ library and the support" \
        "library of mingw-w64's GCC $gcc_version (libstdc++ and libgcc), which are" \
        "licensed under the GNU General Public License, version 3 or later, with" \
        "version 3.1 of the GCC Runtime Library Exception. The exception's text" \
        "follows, as the copyright file of Debian's GCC for mingw-w64" \
        "($gcc_copyright) gives it."
    system_licence /usr/share/doc/mingw-w64-x86-64-dev/copyright "$dir/mingw-w64.txt"
}

# The game's folder as the zip and the installer hold it, with fixed modes and
# times: cometfall.exe (without its symbol table), the images, README.txt
# with Windows' line ends, and licences/.
stage() {
    local dir=$1 version=$2 epoch=$3
    rm -rf "$dir"
    mkdir -p "$dir"
    "$triple-strip" -o "$dir/cometfall.exe" "$out/game/cometfall.exe"
    xargs -a assets/images.txt -I{} cp assets/{} "$dir/"
    sed "s/@PROJECT_VERSION@/$version/; s/\$/\r/" packaging/windows/README.txt.in >"$dir/README.txt"
    write_licences "$dir/licences"
    find "$dir" -type d -exec chmod 0755 {} +
    find "$dir" -type f -exec chmod 0644 {} +
    find "$dir" -exec env TZ=UTC touch -h -d "@$epoch" {} +
}

# A path of the staged folder as Windows writes it.
windows_path() { printf '%s' "${1//\//\\}"; }

# What the installer installs and its uninstaller removes: every file of the
# staged folder, in a fixed order, as the two macros that
# packaging/windows/installer.nsi includes from LIST.
write_installer_files() {
    local dir=$1 list=$2 folder path i folders files current=
    mapfile -t folders < <(cd "$dir" && find . -mindepth 1 -type d -printf '%P\n' | LC_ALL=C sort)
    mapfile -t files < <(cd "$dir" && find . -type f -printf '%P\n' | LC_ALL=C sort)
    {
        echo '; The staged files, listed by tools/windows/build.sh.'
        echo '!macro INSTALL_FILES'
        echo "  SetOutPath \"\$INSTDIR\""
        for path in "${files[@]}"; do
            folder=
            [[ $path != */* ]] || folder="\\$(windows_path "${path%/*}")"
            if [[ $folder != "$current" ]]; then
                echo "  SetOutPath \"\$INSTDIR$folder\""
                current=$folder
            fi
            echo "  File \"\${STAGE}\\$(windows_path "$path")\""
        done
        echo "  SetOutPath \"\$INSTDIR\""
        echo '!macroend'
        echo '!macro REMOVE_FILES'
        for path in "${files[@]}"; do
            echo "  Delete \"\$INSTDIR\\$(windows_path "$path")\""
        done
        for ((i = ${#folders[@]} - 1; i >= 0; i--)); do
            echo "  RMDir \"\$INSTDIR\\$(windows_path "${folders[i]}")\""
        done
        echo '!macroend'
    } >"$list"
}

make_installer() {
    local dir=$1 version=$2 setup=$3 size_kb
    # The files' own sizes: a folder's size depends on the file system it is on.
    size_kb=$(find "$dir" -type f -printf '%s\n' | awk '{ bytes += $1 } END { print int((bytes + 1023) / 1024) }')
    write_installer_files "$dir" "$out/installer-files.nsh"
    makensis -V2 -INPUTCHARSET UTF8 \
        -DVERSION="$version" -DSTAGE="$dir" -DICON="$out/game/packaging/windows/cometfall.ico" \
        -DSIZE_KB="$size_kb" -DFILES="$out/installer-files.nsh" -DOUTFILE="$setup" \
        packaging/windows/installer.nsi >&2
}

main() {
    local prefix version epoch packages folder
    mkdir -p "$out"
    prefix=$(tools/windows/deps.sh)
    epoch=$(source_date_epoch "$root")
    export SOURCE_DATE_EPOCH=$epoch
    build_game "$prefix"
    version=$(project_version "$out/game")
    mapfile -t packages < <(platform_packages windows "$version")
    folder=${packages[0]%.zip}
    stage "$out/stage/$folder" "$version" "$epoch"
    rm -f "$out/${packages[0]}"
    write_zip "$epoch" "$out/stage" "$out/${packages[0]}" "$folder"
    make_installer "$out/stage/$folder" "$version" "$out/${packages[1]}"
    echo "Built $out/${packages[0]} and $out/${packages[1]}"
}

main
