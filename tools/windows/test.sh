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
#   - the game (tools/windows/e2e.sh): window, pointer, buttons, close, both
#     display drivers, a missing image, a reader that goes away, a closed
#     standard output;
#   - the frames: fixed boards drawn by cometfall-frames on Linux and on
#     Windows (Direct3D, then OpenGL) are the same pixels, their trace the
#     same bytes;
#   - the installer: a silent install, the installed game, a silent uninstall;
#   - the executable's PE headers: imports, subsystem, ASLR, DEP, resources;
#   - reproducibility: two more builds, at other paths, times and umasks,
#     give the same zip, executable and installer (COMETFALL_WINDOWS_QUICK=1
#     leaves it out).
# Wine's exit status is never taken alone as proof that a program ran: each
# case looks at what happened.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
if [[ -n "${COMETFALL_DEPS_DIR:-}" && "$COMETFALL_DEPS_DIR" != /* ]]; then
    COMETFALL_DEPS_DIR="$PWD/$COMETFALL_DEPS_DIR"
    export COMETFALL_DEPS_DIR
fi
cd "$root"
out=build/windows
tests="$out/test"
jobs=${COMETFALL_JOBS:-2}
only=${1:-}
passed=0
failed=0
failed_names=()

# Runs one case: the command's output goes to its log; the verdict is its
# status. A failure shows the log's end.
run_case() {
    local name=$1 log="$tests/logs/$1.log" start=$SECONDS
    shift
    [[ -z "$only" || "$name" =~ $only ]] || return 0
    if "$@" >"$log" 2>&1; then
        passed=$((passed + 1))
        echo "PASS $name ($((SECONDS - start)) s)"
    else
        failed=$((failed + 1))
        failed_names+=("$name")
        echo "FAIL $name ($((SECONDS - start)) s)"
        tail -n 15 "$log" | sed 's/^/    /'
    fi
}

# Wine for the whole run: its own prefix in the build folder, no Mono or
# Gecko to download, no menu entries or file associations made on this
# machine (winemenubuilder), and none of Wine's own messages on standard
# error, where the game's one line is judged.
setup_wine() {
    export WINEPREFIX="$root/$tests/wine"
    export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
    export WINEDEBUG=-all
    export WINEARCH=win64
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

# One GoogleTest program under Wine (in Xvfb: Allegro's system driver opens
# no window here, but the drawing tests' one does). It passed when GoogleTest
# says all of its tests passed.
unit_case() {
    local program=$1 log
    log=$(mktemp)
    xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" wine "$program" >"$log" 2>&1 || true
    cat "$log"
    grep -q '^\[  PASSED  \] [0-9]* test' "$log" && ! grep -q '^\[  FAILED  \]' "$log"
}

# The fixed boards: drawn on Linux once, then by the Windows build with the
# given driver; every picture and the trace must be the same bytes.
frames_case() {
    local driver=$1 dir="$tests/frames" picture different=0
    mkdir -p "$dir/linux" "$dir/$driver"
    if [[ ! -s "$dir/linux/trace.txt" ]]; then
        xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" \
            "$out/linux/tools/frames/cometfall-frames" assets "$dir/linux"
    fi
    rm -f "$dir/$driver"/*
    xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" \
        wine "$out/game/tools/frames/cometfall-frames.exe" assets "$dir/$driver" "$driver"
    for picture in "$dir/linux"/*.ppm; do
        if [[ ! -f "$dir/$driver/${picture##*/}" ]]; then
            echo "missing: ${picture##*/}"
            different=1
        elif ! cmp -s "$picture" "$dir/$driver/${picture##*/}"; then
            echo "differs: ${picture##*/}: $(count_different "$picture" "$dir/$driver/${picture##*/}") pixels"
            different=1
        else
            echo "same: ${picture##*/}"
        fi
    done
    cmp "$dir/linux/trace.txt" "$dir/$driver/trace.txt" || different=1
    echo "trace: $(wc -l <"$dir/linux/trace.txt") lines compared"
    ((different == 0))
}

count_different() {
    python3 - "$1" "$2" <<'PY'
import sys
a, b = (open(p, "rb").read() for p in sys.argv[1:3])
if len(a) != len(b):
    print("sizes differ:", len(a), len(b))
else:
    start = a.index(b"255\n") + 4
    print(sum(a[i:i + 3] != b[i:i + 3] for i in range(start, len(a), 3)))
PY
}

# The PE headers of the shipped executable: only Windows' own DLLs imported,
# the GUI subsystem, ASLR with high entropy and DEP, and the icon and version
# information among its resources.
pe_case() {
    local exe=$1 headers dll allowed resources version_text symbols
    headers=$(x86_64-w64-mingw32-objdump -p "$exe")
    allowed='^(kernel32|user32|gdi32|advapi32|shell32|ole32|oleaut32|comdlg32|msvcrt|winmm|opengl32|gdiplus|shlwapi|psapi|uuid|dinput8|xinput1_3|dsound|d3d9|version|imm32|hid|setupapi)\.dll$'
    echo "imports:"
    for dll in $(sed -n 's/^\tDLL Name: //p' <<<"$headers" | tr '[:upper:]' '[:lower:]'); do
        echo "  $dll"
        grep -qE "$allowed" <<<"$dll" || { echo "not one of Windows' own DLLs: $dll"; return 1; }
    done
    grep -E '^(Subsystem|DllCharacteristics)' <<<"$headers"
    grep -qE '^Subsystem\s+00000002' <<<"$headers" || { echo "not the GUI subsystem"; return 1; }
    for flag in HIGH_ENTROPY_VA DYNAMIC_BASE NX_COMPAT; do
        grep -qE "^\s+$flag\$" <<<"$headers" || { echo "no $flag"; return 1; }
    done
    # The stack protector's and fortify's checks, in the build's executable
    # before its symbol table was stripped for shipping.
    symbols=$(x86_64-w64-mingw32-nm "$out/game/cometfall.exe")
    grep -q ' T __stack_chk_fail$' <<<"$symbols" || { echo "no stack protector"; return 1; }
    grep -qE ' T __[a-z]+_chk$' <<<"$symbols" || { echo "no fortified function"; return 1; }
    echo "stack protector and fortify: $(grep -oE '__[a-z_]+_chk(_fail)?$' <<<"$symbols" | sort -u | tr '\n' ' ')"
    resources=$(wrestool -l "$exe")
    echo "$resources"
    grep -q -- '--type=14' <<<"$resources" || { echo "no icon"; return 1; }
    grep -q -- '--type=16' <<<"$resources" || { echo "no version information"; return 1; }
    # The version block's strings are UTF-16: a key, padding, its value.
    version_text=$(strings -n 3 -e l <(wrestool -x --raw --type=16 "$exe") | tr '\n' ' ')
    echo "version information: $version_text"
    grep -q "ProductVersion $version " <<<"$version_text" ||
        { echo "the version information does not name $version"; return 1; }
    echo "version information names $version"
}

main() {
    local build_start exe zip setup unit program
    tools/install-deps.sh --windows-test
    mkdir -p "$tests/logs"
    build_start=$SECONDS
    tools/windows/build.sh
    echo "Windows build: $((SECONDS - build_start)) s"
    version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$out/game/CMakeCache.txt")
    zip="$out/cometfall-$version-win64.zip"
    setup="$out/cometfall-$version-win64-setup.exe"
    exe="$out/stage/cometfall-$version-win64/cometfall.exe"
    echo "sizes: cometfall.exe $(stat -c %s "$exe") bytes, zip $(stat -c %s "$zip") bytes," \
        "installer $(stat -c %s "$setup") bytes"

    # The Linux side: the X11 helper and the frames to compare with.
    cmake -S . -B "$out/linux" -DCMAKE_BUILD_TYPE=Release >"$tests/logs/linux-configure.log"
    cmake --build "$out/linux" -j "$jobs" --target e2e_xtool cometfall-frames >"$tests/logs/linux-build.log"
    xtool="$out/linux/tests/e2e/e2e_xtool"

    trap stop_wine EXIT
    setup_wine

    for program in "$out"/game/tests/*/*.exe; do
        unit=${program##*/}
        run_case "unit ${unit%.exe}" unit_case "$program"
    done
    # The game from the zip, as a player unpacks it.
    rm -rf "$tests/unzipped"
    unzip -q "$zip" -d "$tests/unzipped"
    exe="$tests/unzipped/cometfall-$version-win64/cometfall.exe"
    for game_case in play:direct3d play:opengl buttons missing_image head stdout_closed; do
        run_case "game ${game_case/:/ }" tools/windows/e2e.sh "$xtool" assets "$exe" "$game_case"
    done
    run_case "frames direct3d" frames_case direct3d
    run_case "frames opengl" frames_case opengl
    run_case "installer" tools/windows/installer.sh "$xtool" assets "$setup" "$version"
    run_case "pe headers" pe_case "$exe"
    if [[ -z "${COMETFALL_WINDOWS_QUICK:-}" ]]; then
        run_case "reproducible" tools/windows/reproducible.sh
    fi

    echo "$passed passed, $failed failed"
    ((failed == 0)) || { echo "failed: ${failed_names[*]}"; exit 1; }
}

main
