#!/usr/bin/env bash
# Plays the portable Linux game where nothing of its build is installed: a
# minimal root of a Debian release (debootstrap, from the archive this machine
# uses, as tools/fresh-debian.sh makes it) holding only what a desktop has for
# the game, the OpenGL library and its Mesa driver, the X11 client libraries,
# and the test's Xvfb, xdotool and ps. No Allegro, no compiler. The tarball
# (tools/linux/build.sh) is unpacked there and its command played as
# tools/linux/launcher.sh plays it: no display, --version, then the window,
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
case $1 in
12 | bookworm) release=bookworm ;;
13 | trixie) release=trixie ;;
testing) release=testing ;;
*) usage ;;
esac
[[ $(id -u) -eq 0 ]] || { echo "$0: debootstrap and chroot need root" >&2; exit 2; }
command -v debootstrap >/dev/null || { echo "$0: debootstrap is not installed" >&2; exit 2; }

repo=$(cd "$(dirname "$0")/../.." && pwd)
cd "$repo"
if [[ -n "${COMETFALL_DEPS_DIR:-}" && "$COMETFALL_DEPS_DIR" != /* ]]; then
    COMETFALL_DEPS_DIR="$OLDPWD/$COMETFALL_DEPS_DIR"
    export COMETFALL_DEPS_DIR
fi
mkdir -p build/linux/fresh-root
log=$repo/build/linux/fresh-root/$release-$(date -u +%Y%m%dT%H%M%SZ).log
exec > >(tee "$log") 2>&1

# What the root gets: the OpenGL library and its driver, the X11 client
# libraries the game loads, and what the test runs.
packages=(libgl1 libgl1-mesa-dri libx11-6 libxext6 libxcursor1 libxi6 libxinerama1 libxrandr2
    xvfb xdotool procps)

# The archive this machine installs from (deb822 or one-line sources).
archive_uri() {
    local file
    for file in /etc/apt/sources.list.d/*.sources; do
        [[ -e $file ]] || continue
        awk '/^URIs:/ && $2 !~ /security/ { print $2; exit }' "$file"
    done
    for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [[ -e $file ]] || continue
        awk '$1 == "deb" && $0 !~ /security/ { for (i = 2; i <= NF; i++) if ($i ~ /^https?:/) { print $i; exit } }' "$file"
    done
}
mirror=$(archive_uri | head -n 1)
[[ -n $mirror ]] || { echo "$0: found no Debian archive in /etc/apt" >&2; exit 2; }

root=$(mktemp -d "${TMPDIR:-/var/tmp}/cometfall-fresh-root-$release.XXXXXX")
mounted=()

# Ends whatever still runs inside the root (Xvfb, the game), by process id.
stop_processes_in_root() {
    local link pid
    for link in /proc/[0-9]*/root; do
        pid=${link#/proc/}
        pid=${pid%/root}
        [[ $(readlink "$link" 2>/dev/null) == "$root" ]] && kill -KILL "$pid" 2>/dev/null
    done
    return 0
}

# shellcheck disable=SC2317 # run from the EXIT trap
cleanup() {
    local status=$? i
    trap - EXIT INT TERM
    stop_processes_in_root
    for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
        umount "${mounted[i]}" 2>/dev/null || umount -l "${mounted[i]}" ||
            echo "could not unmount ${mounted[i]}"
    done
    # Never remove while anything is still mounted below the root.
    if findmnt -rno TARGET | grep -q "^$root/"; then
        echo "left $root in place: something is still mounted there"
    else
        rm -rf --one-file-system "$root"
    fi
    echo "log: $log"
    if [[ $status -eq 0 ]]; then echo PASS; else echo FAIL; fi
    exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

start=$SECONDS
stage_start=$SECONDS
stage() {
    echo "== $1: $((SECONDS - stage_start)) s"
    stage_start=$SECONDS
}

# The tarball, and the test's X11 helper linked as the game is.
tools/linux/build.sh >/dev/null
# shellcheck source=../lib.sh
source tools/lib.sh
version=$(project_version build/linux/game)
tarball=build/linux/cometfall-$version-linux-x86_64.tar.gz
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

echo "deb $mirror $release main" >"$root/etc/apt/sources.list"
# No init system runs in the root: packages must not start services there.
printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
chmod 755 "$root/usr/sbin/policy-rc.d"
mount_in_root() { # TARGET then mount's own arguments
    local target=$root/$1
    shift
    mkdir -p "$target"
    mount "$@" "$target"
    mounted+=("$target")
}
mount_in_root proc -t proc proc
mount_in_root sys -t sysfs sysfs
mount_in_root dev --bind /dev
mount_in_root dev/pts --bind /dev/pts
mount_in_root dev/shm -t tmpfs -o mode=1777 tmpfs
mount_in_root tmp -t tmpfs -o mode=1777 tmpfs
cp /etc/resolv.conf "$root/etc/resolv.conf"

in_root() {
    chroot "$root" /usr/bin/env -i HOME=/root TERM="${TERM:-dumb}" LANG=C.UTF-8 \
        PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin "$@"
}
# testing's Release file carries an end of validity, which a machine whose
# clock runs past its archive's date finds expired; it is a test root.
in_root apt-get -o Acquire::Check-Valid-Until=false update -q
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

# The test's files where launcher.sh finds them, and the unpacked game.
test_dir=$root/root/cometfall
mkdir -p "$test_dir/tools/linux" "$test_dir/tests/e2e" "$test_dir/packaging" "$test_dir/assets" \
    "$root/root/games"
cp tools/linux/launcher.sh "$test_dir/tools/linux/"
cp tests/e2e/lib.sh tests/e2e/driver_lines.sh "$test_dir/tests/e2e/"
cp packaging/no-display.txt "$test_dir/packaging/"
cp assets/images.txt "$test_dir/assets/"
cp build/linux/fresh-root/xtool/tests/e2e/e2e_xtool "$test_dir/xtool"
tar -xzf "$tarball" -C "$root/root/games"

in_root /bin/bash /root/cometfall/tools/linux/launcher.sh \
    "/root/games/cometfall-$version" /root/cometfall/xtool "$version"
stage "the game played"
echo "== in all: $((SECONDS - start)) s"
