#!/usr/bin/env bash
# Tests the browser build in three engines, Debian's Chromium, Firefox ESR
# and WebKitGTK:
#
#   tools/web/test.sh
#   COMETFALL_WEB_ENGINES="firefox webkit" tools/web/test.sh
#
# builds the page when needed (tools/web/build.sh), checks its zip (index.html
# at the root, the licences), draws the fixed boards in
# the Linux build under Xvfb for the pixel comparison, serves build/web on
# 127.0.0.1 and runs the same cases in each engine in turn, on that one
# build: Chromium headless and Firefox through puppeteer-core (its version
# locked in tests/web/package-lock.json), WebKitGTK through WebKitWebDriver
# (tests/web/engines). Each case prints PASS, FAIL or SKIP (with the reason
# the engine cannot run it) and its engine; each engine's last line counts
# them, and any failure ends with status 1.
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=../lib.sh
source "$(dirname "$0")/../lib.sh"
cd "$(dirname "$0")/../.."

# wait_until, the one wait of the end-to-end scripts, and the page's server.
# shellcheck source=tests/e2e/lib.sh
source tests/e2e/lib.sh
# shellcheck source=tools/web/server.sh
source tools/web/server.sh

out=build/web
jobs=${COMETFALL_JOBS:-2}

# The fixed boards drawn by the Linux build of cometfall-frames, in a real
# window under Xvfb: the lines the browser's must match (its pictures and
# trace are saved too, in $out/frames-linux).
draw_linux_boards() {
    cmake -S . -B "$out/native" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCOMETFALL_TESTS=OFF >/dev/null
    cmake --build "$out/native" -j "$jobs" --target cometfall-frames cometfall
    rm -rf "$out/frames-linux"
    mkdir -p "$out/frames-linux"
    tests/e2e/on_test_screen.sh "$out/native/tools/frames/cometfall-frames" assets "$out/frames-linux" \
        >"$out/boards-linux.txt"
}

# The zip as a player unpacks it: index.html at its root with its manifest,
# icons and service worker beside it (the offline cases play it from there),
# and the licences of what the page's program links in (tools/web/build.sh),
# each with words of its own.
check_zip() {
    local zip name
    zip="$out/$(platform_packages web "$(project_version "$out/cmake")")"
    rm -rf "$out/unzipped"
    python3 -m zipfile -e "$zip" "$out/unzipped"
    for name in index.html sw.js manifest.webmanifest icon-192.png icon-512.png icon-maskable-512.png; do
        [[ -s "$out/unzipped/$name" ]] || { echo "FAIL zip: no $name at the root of $zip"; return 1; }
    done
    if licences_present "$out/unzipped/licences" \
        "allegro.txt=the Allegro 5 Development Team" "sdl2.txt=Sam Lantinga" \
        "libpng.txt=PNG Reference Library License" "zlib.txt=Jean-loup Gailly and Mark Adler" \
        "emscripten.txt=Upstream-Name: emscripten" "musl.txt=musl as a whole is licensed" \
        "apache-2.0.txt=Apache License" | sed 's/^/    /'; then
        echo "PASS zip: the page, its offline files and the licences"
    else
        echo "FAIL zip: its licences (above)"
        return 1
    fi
}

# The cases in one engine. Firefox and WebKitGTK have WebGL only in a window:
# they run on a virtual display of their own (Mesa's software rendering),
# larger than the largest window the cases open.
run_engine() {
    local runner=()
    [[ "$1" == chromium ]] || runner=(xvfb-run -a -s "-screen 0 1600x1200x24 -nolisten tcp")
    COMETFALL_WEB_ENGINE="$1" COMETFALL_WEB_URL="$server_url" COMETFALL_WEB_DIR="$PWD/$out" \
        COMETFALL_BOARDS="$PWD/$out/boards-linux.txt" \
        CHROMIUM="$(command -v chromium)" "${runner[@]}" node tests/web/test.mjs
}

main() {
    local engine failed=()
    tools/install-deps.sh --web-test
    tools/web/build.sh
    check_zip
    draw_linux_boards
    (cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
    start_server "$out/server.log" python3 -u -m http.server --bind 127.0.0.1 --directory "$out" 0
    for engine in ${COMETFALL_WEB_ENGINES:-chromium firefox webkit}; do
        run_engine "$engine" || failed+=("$engine")
    done
    if ((${#failed[@]} > 0)); then
        echo "FAIL in ${failed[*]}"
        return 1
    fi
}

main "$@"
