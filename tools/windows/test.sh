#!/usr/bin/env bash
# Tests the Windows build under Wine, in Xvfb:
#   tools/windows/test.sh [PATTERN]
# (with a PATTERN, a bash regular expression, only the cases whose names
# match it run). It installs what it needs (tools/install-deps.sh --windows-test), builds
# (tools/windows/build.sh, which does only what changed) and a Linux build of
# the tools it compares with (build/windows/linux), makes one Wine prefix for
# the run (build/windows/test/wine), and runs every case, each with its own
# PASS or FAIL line and its log in build/windows/test/logs; it ends with
# "N passed, M failed" and fails when any case did.
#   - the unit tests that run on Windows, each program under Wine;
#   - the game (tools/windows/e2e.sh): window and its icon, pointer, the
#     first shot, buttons, the window resized and maximised, close, both
#     display drivers, a missing image (its
#     line on standard error, or in a message box where standard error leads
#     nowhere), a reader that goes away, a closed standard output;
#   - the frames (tools/windows/frames.sh): fixed boards drawn by
#     cometfall-frames on Linux and on Windows (Direct3D, then OpenGL) are
#     the same pixels, their trace and printed lines the same bytes; in a
#     window resized to 1600 x 1200, the Linux pictures doubled;
#   - the licences in the zip: Allegro's, the GCC runtime library
#     exception, mingw-w64's;
#   - the installer (tools/windows/installer.sh): a silent install with the
#     licences, the installed game, a silent uninstall;
#   - the executable's PE headers (tools/windows/pe.sh): imports, subsystem,
#     ASLR, DEP, resources;
#   - reproducibility: two more builds, at other paths, times and umasks,
#     give the same zip, executable and installer (COMETFALL_WINDOWS_QUICK=1
#     leaves it out).
# Wine's exit status is never taken alone as proof that a program ran: each
# case looks at what happened.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source-path=SCRIPTDIR source=../lib.sh
source "$root/tools/lib.sh"
# shellcheck source-path=SCRIPTDIR source=wine.sh
source "$root/tools/windows/wine.sh"
cd "$root"
out=build/windows
tests="$out/test"
jobs=${COMETFALL_JOBS:-2}
# The licences the zip carries (tools/windows/build.sh), each with words of
# its own; tools/windows/installer.sh checks that the install puts every file
# of the zip in place.
windows_licences=("allegro.txt=the Allegro 5 Development Team"
    "gcc-runtime-library-exception.txt=GCC RUNTIME LIBRARY EXCEPTION"
    "mingw-w64.txt=mingw-w64-libraries/winpthreads")

# Wine for the whole run (tools/windows/wine.sh), in a prefix made anew in the
# build folder.
setup_wine() {
    wine_environment "$root/$tests/wine"
    rm -rf "$WINEPREFIX"
    local start=$SECONDS
    wineboot --init >"$tests/logs/wineboot.log" 2>&1 || true
    wineserver --wait || true
    [[ -f "$WINEPREFIX/system.reg" ]] || {
        echo "Wine could not make its prefix:" >&2
        cat "$tests/logs/wineboot.log" >&2
        exit 1
    }
    echo "Wine prefix made in $((SECONDS - start)) s"
}

stop_wine() {
    [[ -z "${WINEPREFIX:-}" ]] || wineserver -k 2>/dev/null || true
}

main() {
    local build_start exe zip setup folder unit program
    tools/install-deps.sh --windows-test
    start_cases "$tests/logs" "${1:-}"
    build_start=$SECONDS
    tools/windows/build.sh
    echo "Windows build: $((SECONDS - build_start)) s"
    version=$(project_version "$out/game")
    {
        read -r zip
        read -r setup
    } < <(platform_packages windows "$version")
    folder=${zip%.zip}
    exe="$out/stage/$folder/cometfall.exe"
    echo "sizes: cometfall.exe $(stat -c %s "$exe") bytes, zip $(stat -c %s "$out/$zip") bytes," \
        "installer $(stat -c %s "$out/$setup") bytes"

    # The Linux side: the X11 helper and the frames to compare with.
    cmake -S . -B "$out/linux" -DCMAKE_BUILD_TYPE=Release >"$tests/logs/linux-configure.log"
    cmake --build "$out/linux" -j "$jobs" --target e2e_xtool e2e_ppm_scaled cometfall-frames \
        >"$tests/logs/linux-build.log"
    xtool="$out/linux/tests/e2e/e2e_xtool"

    trap stop_wine EXIT
    trap 'exit 143' TERM INT HUP
    setup_wine

    for program in "$out"/game/tests/*/*.exe; do
        unit=${program##*/}
        run_case "unit ${unit%.exe}" tools/windows/unit.sh "$program"
    done
    # The game from the zip, as a player unpacks it.
    rm -rf "$tests/unzipped"
    unzip -q "$out/$zip" -d "$tests/unzipped"
    exe="$tests/unzipped/$folder/cometfall.exe"
    # The probe that looks at the game's windows from the Windows side.
    x86_64-w64-mingw32-g++ -std=c++20 -municode -O2 -Wall -Wextra -Wpedantic -Werror -static \
        -o "$tests/probe.exe" tools/windows/probe.cpp -luser32 -lgdi32
    export COMETFALL_WINDOWS_PROBE="$tests/probe.exe"
    for game_case in play:direct3d play:opengl mode0 buttons resize:direct3d resize:opengl \
        missing_image failure_box head stdout_closed; do
        run_case "game ${game_case/:/ }" tools/windows/e2e.sh "$xtool" assets "$exe" "$game_case"
    done
    # The Linux pictures are drawn once a run (frames.sh keeps them for the
    # other cases), never taken from an earlier run's images.
    rm -rf "$tests/frames"
    for driver in direct3d opengl; do
        run_case "frames $driver" tools/windows/frames.sh "$out/linux/tools/frames/cometfall-frames" \
            "$out/game/tools/frames/cometfall-frames.exe" assets "$tests/frames" "$driver"
        run_case "frames $driver scaled" tools/windows/frames.sh \
            "$out/linux/tools/frames/cometfall-frames" "$out/game/tools/frames/cometfall-frames.exe" \
            assets "$tests/frames" "$driver" scaled "$out/linux/tests/e2e/e2e_ppm_scaled"
    done
    run_case "licences in the zip" licences_present "$tests/unzipped/$folder/licences" \
        "${windows_licences[@]}"
    run_case "installer" tools/windows/installer.sh "$xtool" assets "$out/$setup" "$version" \
        "$tests/unzipped/$folder"
    run_case "pe headers" tools/windows/pe.sh "$exe" "$out/game/cometfall.exe" "$version"
    if [[ -z "${COMETFALL_WINDOWS_QUICK:-}" ]]; then
        run_case "reproducible" env COMETFALL_WINDOWS_TESTS=OFF tools/reproducible.sh windows \
            "$zip" "stage/$folder/cometfall.exe" "$setup"
    fi

    end_cases
}

main "$@"
