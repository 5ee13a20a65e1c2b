#!/usr/bin/env bash
# Tests the portable Linux build, unpacked where no Allegro of its own is
# installed beside it:
#   tools/linux/test.sh [PATTERN]
# (with a PATTERN, a bash regular expression, only the cases whose names
# match it run). It installs what it needs (tools/install-deps.sh
# --linux-test), builds (tools/linux/build.sh, which does only what changed)
# and a Debian build of the tools it compares with (build/linux/debian),
# unpacks the tarball into a fresh folder and runs every case, each with its
# own PASS or FAIL line and its log in build/linux/test/logs; it ends with
# "N passed, M failed" and fails when any case did.
#   - the game as the Debian build's end-to-end tests play it (tests/e2e),
#     run straight from the unpacked folder: window, trace and pointer,
#     buttons, close, a missing image, `| head -n 1` and the other
#     destinations of the trace, a lost display;
#   - the command `cometfall` (tools/linux/launcher.sh): started from another
#     folder and through a link, it runs the game in its own folder; without
#     a display, its one sentence and status 255;
#   - the menu entry's scripts, in a scratch home;
#   - the frames: fixed boards drawn by cometfall-frames built as the portable
#     game is and as the Debian build is are the same pixels, their trace
#     and printed lines the same bytes;
#   - the program's libraries (ldd, readelf) and symbol versions (objdump -T);
#   - its hardening (tests/package/hardening_probe.sh, as the Debian package's);
#   - reproducibility: two more builds, at other paths, times, umasks and
#     time zones, give the same tarball (COMETFALL_LINUX_QUICK=1 leaves it out).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source-path=SCRIPTDIR source=../lib.sh
source "$root/tools/lib.sh"
cd "$root"
out=build/linux
tests="$out/test"
jobs=${COMETFALL_JOBS:-2}
unpacked_root=""

# The libraries of the system the game may load, as README.txt lists them.
mapfile -t allowed_libraries <tools/linux/system-libraries.txt
# The newest C library the game may ask for.
newest_glibc=2.34

cleanup() {
    [[ -z "$unpacked_root" ]] || rm -rf "$unpacked_root"
}

# Only the listed libraries are needed, each is found, and the GL library is
# the classic one; the program asks for no C library symbol newer than
# $newest_glibc and for no symbol of the C++ library, which is linked in.
libraries_case() {
    local program=$1 needed library ldd_out versions newest
    needed=$(readelf -dW "$program" | sed -n 's/.*(NEEDED).*Shared library: \[\(.*\)\]/\1/p')
    echo "needed:" $needed
    for library in $needed; do
        [[ " ${allowed_libraries[*]} " == *" $library "* ]] ||
            { echo "not one of the listed libraries: $library"; return 1; }
    done
    [[ " $(echo $needed) " == *" libGL.so.1 "* ]] || { echo "libGL.so.1 is not needed"; return 1; }
    ldd_out=$(ldd "$program")
    echo "$ldd_out"
    ! grep -q 'not found' <<<"$ldd_out" || { echo "a library is not found"; return 1; }
    ! grep -qE 'lib(allegro|png|z|stdc\+\+|OpenGL|GLU)\.so' <<<"$ldd_out" ||
        { echo "a library that should be linked in, or is not wanted, is loaded"; return 1; }
    versions=$(objdump -T "$program" | grep -oE '\((GLIBC|GLIBCXX|CXXABI|GCC)_[0-9.]+\)' |
        tr -d '()' | sort -u -V)
    echo "symbol versions:" $versions
    ! grep -qE '^(GLIBCXX|CXXABI)_' <<<"$versions" ||
        { echo "the program asks for the C++ library's symbols"; return 1; }
    newest=$(grep -E '^GLIBC_' <<<"$versions" | sed 's/^GLIBC_//' | sort -V | tail -n 1)
    [[ $(printf '%s\n%s\n' "$newest" "$newest_glibc" | sort -V | tail -n 1) == "$newest_glibc" ]] ||
        { echo "the program asks for GLIBC_$newest, newer than $newest_glibc"; return 1; }
    echo "newest C library version asked for: GLIBC_$newest (at most $newest_glibc)"
}

# The menu entry's scripts, for a player whose home is a scratch folder and
# whose game lies in a folder with a space in its name: the entry names the
# command and the icon by their absolute paths, is valid, and goes again.
menu_case() {
    local unpacked=$1 home moved entry exec_line
    home=$(mktemp -d "$unpacked_root/home.XXXXXX")
    moved="$unpacked_root/games and more/cometfall"
    mkdir -p "${moved%/*}"
    cp -a "$unpacked" "$moved" || return 1
    entry="$home/.local/share/applications/cometfall.desktop"
    HOME=$home XDG_DATA_HOME='' "$moved/add-menu-entry.sh" || { echo "add-menu-entry.sh fails"; return 1; }
    [[ -f "$entry" ]] || { echo "no $entry"; return 1; }
    cat "$entry"
    desktop-file-validate "$entry" || { echo "the entry is not valid"; return 1; }
    grep -qxF "Icon=$moved/cometfall.png" "$entry" || { echo "the icon's path is wrong"; return 1; }
    grep -qxF "TryExec=$moved/cometfall" "$entry" || { echo "TryExec's path is wrong"; return 1; }
    exec_line=$(sed -n 's/^Exec=//p' "$entry")
    [[ $exec_line == "sh -c \"exec \\\\\"\\\\\$0\\\\\" >/dev/null\" \"$moved/cometfall\"" ]] ||
        { echo "the Exec line is not the expected one: $exec_line"; return 1; }
    HOME=$home XDG_DATA_HOME='' "$moved/remove-menu-entry.sh" || { echo "remove-menu-entry.sh fails"; return 1; }
    [[ ! -e "$entry" ]] || { echo "the entry is still there"; return 1; }
    rm -rf "$home" "${moved%/*}"
}

# The fixed boards drawn by the Debian build and by the portable one: every
# picture, the trace and the lines printed for them the same bytes.
frames_case() {
    local dir="$tests/frames" kind
    for kind in debian:debian portable:game; do
        rm -rf "${dir:?}/${kind%:*}"
        mkdir -p "$dir/${kind%:*}"
        tests/e2e/on_test_screen.sh "$out/${kind#*:}/tools/frames/cometfall-frames" assets \
            "$dir/${kind%:*}" >"$dir/${kind%:*}/lines.txt" || return 1
    done
    tests/e2e/compare_frames.sh "$dir/debian" "$dir/portable"
}

main() {
    local build_start version tarball game xtool name
    tools/install-deps.sh --linux-test
    start_cases "$tests/logs" "${1:-}"
    build_start=$SECONDS
    tools/linux/build.sh
    echo "Linux build: $((SECONDS - build_start)) s"
    version=$(project_version "$out/game")
    tarball="$out/$(platform_packages linux "$version")"
    echo "size: $(stat -c %s "$tarball") bytes ($tarball)"

    # The Debian side: the X11 helper of the end-to-end tests and the frames
    # to compare with.
    cmake -S . -B "$out/debian" -DCMAKE_BUILD_TYPE=Release >"$tests/logs/debian-configure.log"
    cmake --build "$out/debian" -j "$jobs" --target e2e_xtool cometfall-frames \
        >"$tests/logs/debian-build.log"
    xtool="$out/debian/tests/e2e/e2e_xtool"

    # The tarball as a player unpacks it: a fresh folder outside the clone.
    trap cleanup EXIT
    trap 'exit 143' TERM INT HUP
    unpacked_root=$(mktemp -d "${TMPDIR:-/tmp}/cometfall-linux-test.XXXXXX")
    tar -xzf "$tarball" -C "$unpacked_root"
    unpacked="$unpacked_root/cometfall-$version"
    game="$unpacked/cometfall.bin"

    for name in window trace clicks collision missing_images trace_destinations lost_display; do
        run_case "game ${name//_/ }" bash "tests/e2e/$name.sh" "$game" "$xtool" "$unpacked"
    done
    run_case "command" bash tools/linux/launcher.sh "$unpacked" "$xtool" "$version"
    run_case "menu entry" menu_case "$unpacked"
    run_case "frames" frames_case
    run_case "libraries" libraries_case "$game"
    run_case "hardening" tests/package/hardening_probe.sh "$game"
    if [[ -z "${COMETFALL_LINUX_QUICK:-}" ]]; then
        run_case "reproducible" tools/reproducible.sh linux "${tarball#"$out"/}"
    fi

    end_cases
}

main "$@"
