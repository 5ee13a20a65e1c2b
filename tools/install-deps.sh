#!/usr/bin/env bash
# Installs the Debian packages Cometfall needs that are not there yet.
#   tools/install-deps.sh         what building and playing needs
#   tools/install-deps.sh --test  that, plus what the tests need
#   tools/install-deps.sh --fuzz  that, plus clang for the fuzzer (tools/fuzz/run.sh)
#   tools/install-deps.sh --windows       that, plus the Windows cross-build's
#                                         (tools/windows/build.sh)
#   tools/install-deps.sh --windows-test  that, plus Wine and what its tests
#                                         need (tools/windows/test.sh)
#   tools/install-deps.sh --web           that, plus the browser build's
#                                         (tools/web/build.sh)
#   tools/install-deps.sh --web-test      that, plus the browsers, node and what
#                                         its tests need (tools/web/test.sh)
#   tools/install-deps.sh --linux         that, plus the portable Linux build's
#                                         (tools/linux/build.sh)
#   tools/install-deps.sh --linux-test    that, plus what its tests need
#                                         (tools/linux/test.sh)
set -euo pipefail

# dpkg-dev: dpkg-buildflags gives the build its hardening flags. zlib1g-dev:
# make_assets writes the palette PNGs itself, with zlib.
packages=(g++ cmake make pkg-config liballegro5-dev liballegro-image5-dev dpkg-dev zlib1g-dev)
case "${1:-}" in
--test)
    # openbox: a real window manager, which resizes the window and makes it
    # fullscreen as a desktop does
    packages+=(libgtest-dev libbenchmark-dev xvfb xauth xdotool libx11-dev openbox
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
--windows | --windows-test)
    # mingw-w64 with the posix thread model, GoogleTest's source for the
    # Windows unit tests, icotool for the icon, NSIS for the installer, python3
    # to write the zip (tools/lib.sh); git gives the time stamps (the last
    # commit's), curl the pinned archives when no local copy is given
    packages+=(g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 googletest icoutils nsis python3
        git curl ca-certificates)
    if [[ "$1" == --windows-test ]]; then
        # Wine (64-bit) under Xvfb, the X11 helper of the end-to-end tests and
        # the Linux frames to compare with, objdump for the PE headers, python3
        # to count pixels, xprop (x11-utils) to read the window's icon, openbox
        # to maximise and restore the window as a desktop does
        packages+=(wine wine64 xvfb xauth xdotool libx11-dev libgtest-dev libgl1-mesa-dri unzip
            binutils python3 x11-utils openbox)
    fi
    ;;
--web | --web-test)
    # Debian's own WebAssembly toolchain; python3 writes the zip
    packages+=(emscripten binaryen python3)
    if [[ "$1" == --web-test ]]; then
        # The three engines the page is tested in: Chromium, Firefox and
        # WebKitGTK (WebKitWebDriver and its MiniBrowser); Xvfb for the two
        # that need a display for WebGL, and for the Linux boards to compare with
        packages+=(chromium firefox-esr webkit2gtk-driver xvfb xauth libgl1-mesa-dri)
        # A node from elsewhere (which brings its own npm) will do as well.
        command -v node >/dev/null || packages+=(nodejs)
        command -v npm >/dev/null || packages+=(npm)
    fi
    ;;
--linux | --linux-test)
    # The headers of the X11 libraries and of OpenGL the static Allegro is
    # built against (GLU only because Allegro's CMake looks for it); git
    # gives the time stamps, curl the pinned archives when no local copy is
    # given
    packages+=(libx11-dev libxext-dev libxcursor-dev libxi-dev libxinerama-dev libxrandr-dev
        libgl-dev libglu1-mesa-dev git curl ca-certificates)
    if [[ "$1" == --linux-test ]]; then
        # Xvfb and xdotool for the game, the Debian build's tools to compare
        # with (its tests' libraries configured too), objdump and
        # hardening-check for the program's headers, desktop-file-validate
        # for the menu entry
        packages+=(xvfb xauth xdotool libgl1-mesa-dri libgtest-dev libbenchmark-dev binutils
            devscripts desktop-file-utils)
    fi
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
