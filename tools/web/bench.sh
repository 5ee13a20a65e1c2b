#!/usr/bin/env bash
# Measures the browser build beside the native one, in the same run:
#
#   tools/web/bench.sh [SITE]
#
# SITE is the folder of the page to measure (build/web/site by default), such
# as a copy of an earlier build's, to measure it beside this one.
#
# - the page's weight: .wasm, .js, .data and index.html, raw and gzip -9;
# - in headless Chromium (tests/web/bench.mjs, median of 5 loads): load to
#   the first trace line and to the first frame shown, the ticks queued
#   before that frame; ticks and frames drawn in each second of 10 s of
#   play, and ticks in each of the 3 s after a hidden page is shown again
#   (medians and ranges): the timings the tests do not judge; in a desktop
#   window, then in the emulation of a phone held sideways;
# - the first frame on a phone's network (the phone held sideways, 150 ms
#   round trip, 1.6 Mbit/s down, 750 kbit/s up, its CPU 4 times slower, no
#   cache; median of 5 loads), from a host that serves the files as they are
#   and from one that compresses them (tools/web/serve_gzip.py), with the
#   bytes the browser received;
# - a repeat visit's first frame on a phone's network, the files kept by the
#   service worker (median of 5);
# - the native game under Xvfb: start to the first trace line (median of 5)
#   and ticks per second over 10 s, with its CPU share.
# A benchmark, not a test: it prints figures and judges none. Run
# tools/web/test.sh (or build.sh) first: this one builds nothing.
set -euo pipefail
cd "$(dirname "$0")/../.."

# wait_until, the one wait of the end-to-end scripts, and the page's server.
# shellcheck source=tests/e2e/lib.sh
source tests/e2e/lib.sh
# shellcheck source=tools/web/server.sh
source tools/web/server.sh

out=build/web
site=$out/site
native="$PWD/$out/native/cometfall"

page_weight() {
    local file raw packed total_raw=0 total_packed=0
    printf '%-16s %10s %10s\n' file bytes gzip-9
    for file in cometfall.wasm cometfall.js cometfall.data index.html; do
        raw=$(stat -c %s "$site/$file")
        packed=$(gzip -9 -c "$site/$file" | wc -c)
        total_raw=$((total_raw + raw))
        total_packed=$((total_packed + packed))
        printf '%-16s %10d %10d\n' "$file" "$raw" "$packed"
    done
    printf '%-16s %10d %10d\n' total "$total_raw" "$total_packed"
}

browser_figures() {
    local phone="Pixel 5 landscape"
    export CHROMIUM
    CHROMIUM="$(command -v chromium)"
    start_server "$out/bench-server.log" python3 -u -m http.server --bind 127.0.0.1 0 --directory "$site"
    echo "browser: $(COMETFALL_WEB_URL="$server_url" node tests/web/bench.mjs)"
    echo "browser, phone held sideways: $(COMETFALL_WEB_URL="$server_url" \
        COMETFALL_BENCH_DEVICE="$phone" node tests/web/bench.mjs)"
    echo "browser, phone's network, plain host: $(COMETFALL_WEB_URL="$server_url" \
        COMETFALL_BENCH_DEVICE="$phone" COMETFALL_BENCH_NETWORK=mobile node tests/web/bench.mjs)"
    echo "browser, phone's network, repeat visit: $(COMETFALL_WEB_URL="$server_url" \
        COMETFALL_BENCH_DEVICE="$phone" COMETFALL_BENCH_NETWORK=mobile COMETFALL_BENCH_VISIT=repeat \
        node tests/web/bench.mjs)"
    stop_server
    start_server "$out/bench-server.log" python3 -u tools/web/serve_gzip.py "$site"
    echo "browser, phone's network, compressing host: $(COMETFALL_WEB_URL="$server_url" \
        COMETFALL_BENCH_DEVICE="$phone" COMETFALL_BENCH_NETWORK=mobile node tests/web/bench.mjs)"
    stop_server
}

now_ms() { date +%s%3N; }

# Milliseconds from the game's start to its first trace line, in Xvfb. The
# trace is emptied here, before the game starts: the game's own redirection
# happens in its subshell, after the wait below has begun, and until then
# the last start's lines would end the wait at once.
native_first_trace() {
    local trace=$1 start pid
    : >"$trace"
    start=$(now_ms)
    (cd assets && exec "$native" >"$trace") &
    pid=$!
    while [[ ! -s "$trace" ]]; do sleep 0.005; done
    echo $(($(now_ms) - start))
    kill "$pid"
    wait "$pid" 2>/dev/null || true
}

native_figures() {
    local trace times=()
    trace=$(mktemp)
    for _ in 1 2 3 4 5; do
        times+=("$(native_first_trace "$trace")")
    done
    local median
    median=$(printf '%s\n' "${times[@]}" | sort -n | sed -n 3p)
    (cd assets && exec "$native" >"$trace") &
    local pid=$! before cpu_before after cpu_after hz
    sleep 2
    before=$(grep -c ':' "$trace")
    cpu_before=$(cpu_ticks "$pid")
    sleep 10
    after=$(grep -c ':' "$trace")
    cpu_after=$(cpu_ticks "$pid")
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    rm -f "$trace"
    hz=$(getconf CLK_TCK)
    echo "native: first trace line after ${median} ms (median of ${times[*]})," \
        "$(awk -v n=$((after - before)) 'BEGIN { printf "%.1f", n / 10 }') ticks/s," \
        "CPU $(awk -v t=$((cpu_after - cpu_before)) -v hz="$hz" 'BEGIN { printf "%.0f", 100 * t / hz / 10 }')%"
}

main() {
    # The script again, inside Xvfb, for the native figures alone.
    if [[ "${1:-}" == --native ]]; then
        native_figures
        return
    fi
    [[ -n "${1:-}" ]] && site=$1
    [[ -f "$site/index.html" && -x "$native" ]] ||
        { echo "Build first: tools/web/test.sh (or tools/web/build.sh and the native build)" >&2; exit 1; }
    page_weight
    browser_figures
    tests/e2e/on_test_screen.sh "$0" --native
}

main "$@"
