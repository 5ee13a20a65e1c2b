#!/usr/bin/env bash
# Builds the portable Linux game and packs it:
#   tools/linux/build.sh
# writes into build/linux the tarball that tools/platforms.tsv names: one
# folder cometfall-<version>/ holding the command `cometfall` (the installed
# command's launcher, which runs the game in its own folder), the game
# (cometfall.bin), its three images, the icon, the scripts that add and remove
# a menu entry for the current user, README.txt and licences/.
#
# The game links Allegro, libpng and zlib statically, built once per machine
# from the pinned archives (tools/linux/deps.sh, cached outside the clone), and
# libstdc++ statically; it loads only the system's libraries that
# tools/linux/system-libraries.txt lists. It installs the Debian packages it
# needs (tools/install-deps.sh --linux) and builds in build/linux/game (only
# what changed).
#
# The archives come from $COMETFALL_DEPS_DIR when it is set, and are
# downloaded from their URLs otherwise (tools/deps/sources.tsv).
# COMETFALL_LINUX_OUT=<folder> writes elsewhere than build/linux (the
# reproducibility check builds in two other folders). The tarball is the same
# bytes whatever the folders, the time zone and the umask of the build: its
# time stamps are SOURCE_DATE_EPOCH, which is the last commit's time when it
# is not set.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source-path=SCRIPTDIR source=../lib.sh
source "$root/tools/lib.sh"
cd "$root"
out=${COMETFALL_LINUX_OUT:-build/linux}
[[ "$out" == /* ]] || out="$root/$out"
jobs=${COMETFALL_JOBS:-2}

# The libraries of the system the game may load, one a line, as README.txt
# lists them and tools/linux/test.sh checks them.
mapfile -t system_libraries <tools/linux/system-libraries.txt

tools/install-deps.sh --linux >&2

# The game and the board-drawing program its test compares (not shipped),
# against the static libraries: pkg-config finds them under the names the
# game asks for in the deps' prefix, with --static so that what they link
# comes along. The hardening comes from cmake/Hardening.cmake as for the
# Debian build. The linker keeps only the shared libraries that are used
# (--as-needed), and the deps' folder is mapped away like the source's.
build_game() {
    local prefix=$1
    # pkg-config's answers are kept in the build's cache: a build folder made
    # with other libraries starts anew.
    if [[ -f "$out/game/CMakeCache.txt" && "$(cat "$out/game/deps-prefix" 2>/dev/null)" != "$prefix" ]]; then
        rm -rf "$out/game"
    fi
    mkdir -p "$out/game"
    echo "$prefix" >"$out/game/deps-prefix"
    PKG_CONFIG_PATH="$prefix/lib/pkgconfig" cmake -S "$root" -B "$out/game" -G "Unix Makefiles" \
        -DCMAKE_BUILD_TYPE=Release \
        -DCOMETFALL_TESTS=OFF \
        -DPKG_CONFIG_ARGN=--static \
        -DCMAKE_CXX_FLAGS="-ffile-prefix-map=$prefix=/cometfall-deps" \
        -DCMAKE_EXE_LINKER_FLAGS="-static-libstdc++ -Wl,--as-needed" >"$out/configure.log" ||
        { cat "$out/configure.log" >&2; exit 1; }
    cmake --build "$out/game" -j "$jobs" --target cometfall cometfall-frames
}


# The installed command's launcher, for a folder where it lies beside the
# game and the images.
write_launcher() {
    local file=$1 version=$2 no_display
    no_display=$(sed -e 's/[[:space:]]*$//' packaging/no-display.txt)
    sed -e "s|@PROJECT_VERSION@|$version|g" \
        -e "s|@COMETFALL_NO_DISPLAY@|$no_display|g" \
        -e "s|@COMETFALL_LAUNCHER_TO_DATA@|.|g" \
        -e "s|@COMETFALL_LAUNCHER_TO_GAME@|cometfall.bin|g" \
        -e "s|^The manual: man 6 cometfall\$|More in README.txt, beside this command.|" \
        packaging/cometfall.in >"$file"
    ! grep -q '@[A-Z_]*@' "$file" || { echo "unfilled field in the launcher" >&2; exit 1; }
}

write_readme() {
    local file=$1 version=$2 library list=""
    for library in "${system_libraries[@]}"; do
        list+="    $library"$'\n'
    done
    awk -v version="$version" \
        -v allegro="$(dep_field allegro version)" \
        -v libpng="$(dep_field libpng version)" \
        -v zlib="$(dep_field zlib version)" \
        -v libraries="${list%$'\n'}" '
        $0 == "@LIBRARIES@" { print libraries; next }
        { gsub(/@VERSION@/, version); gsub(/@ALLEGRO_VERSION@/, allegro)
          gsub(/@LIBPNG_VERSION@/, libpng); gsub(/@ZLIB_VERSION@/, zlib); print }' \
        tools/linux/README.txt.in >"$file"
}

# The menu entry's fixed keys, those of the Debian package's entry; the
# script adds the paths.
write_menu_scripts() {
    local dir=$1 keys
    keys=$(grep -v -e '^#' -e '^Icon=' -e '^TryExec=' -e '^Exec=' packaging/cometfall.desktop)
    awk -v keys="$keys" '$0 == "@DESKTOP_ENTRY@" { print keys; next } { print }' \
        tools/linux/add-menu-entry.sh >"$dir/add-menu-entry.sh"
    cp tools/linux/remove-menu-entry.sh "$dir/remove-menu-entry.sh"
}

# The licences of what is linked into the game: Allegro's, libpng's and zlib's
# from their archives, and the GCC runtime library exception under which
# libstdc++ is linked statically, from the compiler's own copyright file.
write_licences() {
    local dir=$1 name
    mkdir -p "$dir"
    for name in allegro:LICENSE.txt libpng:LICENSE zlib:LICENSE; do
        archive_licence "${name%%:*}" "${name#*:}" "$dir/${name%%:*}.txt"
    done
    local gcc_copyright
    gcc_copyright="/usr/share/doc/gcc-$(gcc -dumpversion)-base/copyright"
    gcc_runtime_exception "$gcc_copyright" "$dir/gcc-runtime-library-exception.txt" \
        "The game is linked statically with the C++ library of GCC $(gcc -dumpfullversion)" \
        "(libstdc++), which is licensed under the GNU General Public License," \
        "version 3 or later, with version 3.1 of the GCC Runtime Library" \
        "Exception. The exception's text follows, as GCC's copyright file in" \
        "Debian ($gcc_copyright) gives it."
}

# The folder as the tarball holds it, with fixed modes and times.
stage() {
    local dir=$1 version=$2 epoch=$3
    rm -rf "$dir"
    mkdir -p "$dir"
    strip -o "$dir/cometfall.bin" "$out/game/cometfall"
    write_launcher "$dir/cometfall" "$version"
    xargs -a assets/images.txt -I{} cp assets/{} "$dir/"
    cp assets/cometfall.png "$dir/"
    write_menu_scripts "$dir"
    write_readme "$dir/README.txt" "$version"
    write_licences "$dir/licences"
    find "$dir" -type d -exec chmod 0755 {} +
    find "$dir" -type f -exec chmod 0644 {} +
    chmod 0755 "$dir/cometfall" "$dir/cometfall.bin" "$dir"/*-menu-entry.sh
    find "$dir" -exec env TZ=UTC touch -h -d "@$epoch" {} +
}

# A tar in name order, owner and group 0, the times of the stage, compressed
# without a name or a time in the gzip header.
make_tarball() {
    local stage_root=$1 folder=$2 tarball=$3
    rm -f "$tarball"
    (cd "$stage_root" &&
        LC_ALL=C tar --format=gnu --sort=name --owner=0 --group=0 --numeric-owner \
            -cf - "$folder") | gzip -9 -n >"$tarball.part"
    mv "$tarball.part" "$tarball"
}

main() {
    local prefix version epoch folder tarball
    mkdir -p "$out"
    prefix=$(tools/linux/deps.sh)
    epoch=$(source_date_epoch "$root")
    export SOURCE_DATE_EPOCH=$epoch
    build_game "$prefix"
    version=$(project_version "$out/game")
    folder="cometfall-$version"
    stage "$out/stage/$folder" "$version" "$epoch"
    tarball="$out/$(platform_packages linux "$version")"
    make_tarball "$out/stage" "$folder" "$tarball"
    echo "Built $tarball"
}

main
