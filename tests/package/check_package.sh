#!/usr/bin/env bash
# Builds the Debian package from a build tree, checks its metadata and
# contents, puts it and its AppStream description through the distribution's
# own checkers (lintian, appstreamcli, hardening-check), unpacks it into a
# scratch folder, tries the command at a terminal, and plays the unpacked
# command under Xvfb from an unrelated, empty folder until its window is
# closed.
#
# This file builds and unpacks the package and calls the jobs in order: the
# static checks are in static_checks.sh, the runs of the command in
# command_runs.sh, the steps shared with the end-to-end tests in
# ../e2e/lib.sh.
#
#   check_package.sh BUILD_DIR CPACK XTOOL ASSETS_DIR
set -euo pipefail

build_dir=$1
cpack=$2

# The end-to-end tests' session: a scratch folder, Xvfb, the game started and
# closed, and everything ended on the way out. The game it plays is the
# packaged command, named once the package is unpacked.
# shellcheck source-path=SCRIPTDIR source=../e2e/lib.sh
source "$(dirname "$0")/../e2e/lib.sh"
e2e_init "" "$3" "$4"

for tool in dpkg dpkg-deb dpkg-shlibdeps file gzip man lexgrog desktop-file-validate Xvfb \
    appstreamcli lintian hardening-check objdump readelf; do
    command -v "$tool" >/dev/null || fail "$tool is not installed (tools/install-deps.sh --test)"
done

# shellcheck source-path=SCRIPTDIR source=static_checks.sh
source "$(dirname "$0")/static_checks.sh"
# shellcheck source-path=SCRIPTDIR source=command_runs.sh
source "$(dirname "$0")/command_runs.sh"

# Builds the package with CPack; sets deb, version and arch.
build_package() {
    if ! timeout 180 "$cpack" -G DEB --config "$build_dir/CPackConfig.cmake" -B "$scratch/out" \
        >"$scratch/cpack.log" 2>&1; then
        cat "$scratch/cpack.log" >&2
        fail "cpack could not build the package"
    fi
    arch=$(dpkg --print-architecture)
    shopt -s nullglob
    debs=("$scratch"/out/*.deb)
    shopt -u nullglob
    [[ ${#debs[@]} -eq 1 ]] || fail "expected one package, found: ${debs[*]:-none}"
    deb=${debs[0]}
    version=$(dpkg-deb -f "$deb" Version)
    [[ $(basename "$deb") == "cometfall_${version}_${arch}.deb" ]] ||
        fail "package file $(basename "$deb") is not named cometfall_${version}_${arch}.deb"
}

# Unpacks it into the scratch folder; sets root and the paths of the command,
# the game and its data.
unpack_package() {
    root=$scratch/root
    dpkg-deb -x "$deb" "$root"
    launcher=$root/usr/games/cometfall
    game=$root/usr/lib/games/cometfall/cometfall
    datadir=$root/usr/share/games/cometfall
}

build_package
check_metadata
check_contents
unpack_package
check_installed_files
check_manual
check_copyright
check_changelog
check_appstream
check_lintian
check_hardening

check_moved_command
check_options
check_no_display
play_round
check_bare_game

echo "package $(basename "$deb"): contents, metadata, manual page and a played round all fine"
