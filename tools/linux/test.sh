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
#   - the command `cometfall` (tools/linux/cases/command.sh): started from another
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

cleanup() {
    [[ -z "$unpacked_root" ]] || rm -rf "$unpacked_root"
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
    run_case "command" tools/linux/cases/command.sh "$unpacked" "$xtool" "$version"
    run_case "menu entry" tools/linux/cases/menu_entry.sh "$unpacked" "$(mktemp -d "$unpacked_root/menu.XXXXXX")"
    run_case "frames" tools/linux/cases/frames.sh "$out/debian/tools/frames/cometfall-frames" \
        "$out/game/tools/frames/cometfall-frames" assets "$tests/frames"
    run_case "libraries" tools/linux/cases/libraries.sh "$game"
    run_case "hardening" tests/package/hardening_probe.sh "$game"
    if [[ -z "${COMETFALL_LINUX_QUICK:-}" ]]; then
        run_case "reproducible" tools/reproducible.sh linux "${tarball#"$out"/}"
    fi

    end_cases
}

main "$@"
