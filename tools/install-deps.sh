#!/usr/bin/env bash
# Installs the Debian packages Cometfall needs that are not there yet.
#   tools/install-deps.sh         what building and playing needs
#   tools/install-deps.sh --test  that, plus what the tests need
#   tools/install-deps.sh --fuzz  that, plus clang for the fuzzer (tools/fuzz/run.sh)
set -euo pipefail

# dpkg-dev: dpkg-buildflags gives the build its hardening flags.
packages=(g++ cmake make pkg-config liballegro5-dev liballegro-image5-dev dpkg-dev)
case "${1:-}" in
--test)
    packages+=(libgtest-dev libbenchmark-dev xvfb xauth xdotool libx11-dev
        libgl1-mesa-dri dpkg-dev file man-db)
    # the package test: checks the desktop entry, the AppStream description
    # (appstreamcli), the package as a whole (lintian) and the hardening of
    # the game (hardening-check from devscripts, objdump from binutils)
    packages+=(desktop-file-utils appstream lintian devscripts binutils)
    # the installed command in a Wayland session, with and without Xwayland
    packages+=(weston xwayland)
    ;;
--fuzz)
    # clang's libFuzzer and sanitizer runtimes
    packages+=(clang libclang-rt-14-dev)
    ;;
esac

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=()
[[ $(id -u) -ne 0 ]] && sudo=(sudo)
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
