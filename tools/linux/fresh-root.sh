#!/usr/bin/env bash
# Plays the portable Linux game where nothing of its build is installed: a
# minimal root of a Debian release (debootstrap, from the archive this machine
# uses, as tools/fresh-debian.sh makes it) holding only what a desktop has for
# the game, the OpenGL library and its Mesa driver, the X11 client libraries,
# and the test's Xvfb, xdotool and ps. No Allegro, no compiler. The tarball
# (tools/linux/build.sh) is unpacked there and its command played as
# tools/linux/cases/command.sh plays it: no display, --version, then the window,
# the trace following the pointer, no Allegro or libpng loaded, and a close
# request ending it with 0. The X11 helper of the test is built here as the
# game is, with the static libraries, so that it needs no more than the game.
# Ends with PASS or FAIL and the time each stage took.
#
#   tools/linux/fresh-root.sh bookworm|12|trixie|13|testing
#
# Needs root, debootstrap and about 1 GB of disk; the root lives in a scratch
# folder under ${TMPDIR:-/var/tmp} and is removed at the end. The log goes to
# build/linux/fresh-root/.
set -euo pipefail

usage() {
    echo "usage: $0 bookworm|12|trixie|13|testing" >&2
    exit 2
}
[[ $# -eq 1 ]] || usage
# shellcheck source-path=SCRIPTDIR source=../debian-root.sh
source "$(dirname "$0")/../debian-root.sh"
debian_release "$1" || usage
need_root_tools

repo=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source-path=SCRIPTDIR source=../lib.sh
source "$repo/tools/lib.sh"
cd "$repo"
mkdir -p build/linux/fresh-root
log=$repo/build/linux/fresh-root/$release-$(date -u +%Y%m%dT%H%M%SZ).log
exec > >(tee "$log") 2>&1

# What the root gets: the OpenGL library and its driver, the X11 client
# libraries the game loads, and what the test runs.
packages=(libgl1 libgl1-mesa-dri libx11-6 libxext6 libxcursor1 libxi6 libxinerama1 libxrandr2
    xvfb xdotool procps)

find_archives

root=$(mktemp -d "${TMPDIR:-/var/tmp}/cometfall-fresh-root-$release.XXXXXX")
trap root_cleanup EXIT
trap 'exit 130' INT TERM

start=$SECONDS
stage_start=$SECONDS
stage() {
    echo "== $1: $((SECONDS - stage_start)) s"
    stage_start=$SECONDS
}

# The tarball, and the test's X11 helper linked as the game is.
tools/linux/build.sh >/dev/null
version=$(project_version build/linux/game)
tarball=build/linux/$(platform_packages linux "$version")
prefix=$(tools/linux/deps.sh)
tools/install-deps.sh --linux-test >/dev/null
PKG_CONFIG_PATH="$prefix/lib/pkgconfig" cmake -S . -B build/linux/fresh-root/xtool \
    -DCMAKE_BUILD_TYPE=Release -DPKG_CONFIG_ARGN=--static \
    -DCMAKE_EXE_LINKER_FLAGS="-static-libstdc++ -Wl,--as-needed" >/dev/null
cmake --build build/linux/fresh-root/xtool -j "${COMETFALL_JOBS:-2}" --target e2e_xtool >/dev/null
stage "the tarball and the X11 helper"

echo "== Debian $release from $mirror into $root"
debootstrap --variant=minbase "$release" "$root" "$mirror"
stage debootstrap

prepare_root
in_root apt-get update -q
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${packages[@]}"
stage "package install"

# What the root holds of what the game is built from: nothing of Allegro and
# no compiler. (libpng may be there for Xvfb's fonts: the game must not load
# it, which the test checks on the running game.)
installed=$(in_root dpkg-query -W -f '${Package}\n')
echo "== packages installed: $(wc -l <<<"$installed")"
if grep -E '^(liballegro.*|gcc(-[0-9]+)?|g\+\+(-[0-9]+)?|cpp(-[0-9]+)?|clang.*|lib(stdc\+\+|gcc)-[0-9]+-dev)$' <<<"$installed"; then
    echo "the root holds Allegro or a compiler"
    exit 1
fi
echo "no Allegro, no compiler; libpng: $(grep -E '^libpng' <<<"$installed" | tr '\n' ' ' || echo none)"

# The test's files where cases/command.sh finds them, and the unpacked game.
test_dir=$root/root/cometfall
mkdir -p "$test_dir/tools/linux/cases" "$test_dir/tests/e2e" "$test_dir/packaging" "$test_dir/assets" \
    "$root/root/games"
cp tools/linux/cases/command.sh "$test_dir/tools/linux/cases/"
cp tests/e2e/lib.sh tests/e2e/driver_lines.sh "$test_dir/tests/e2e/"
cp packaging/no-display.txt "$test_dir/packaging/"
cp assets/images.txt "$test_dir/assets/"
cp build/linux/fresh-root/xtool/tests/e2e/e2e_xtool "$test_dir/xtool"
tar -xzf "$tarball" -C "$root/root/games"

in_root /bin/bash /root/cometfall/tools/linux/cases/command.sh \
    "/root/games/cometfall-$version" /root/cometfall/xtool "$version"
stage "the game played"
echo "== in all: $((SECONDS - start)) s"
