#!/usr/bin/env bash
# Times how long the game takes to end: after it loses its X connection, in
# the ways and at the moments of the end-to-end test (tests/e2e/display_loss.sh),
# and after a close request in play. Several rounds of each, each on an X
# server of its own; prints every time and the medians, in milliseconds, from
# just before the command that ends the connection (or sends the close) to the
# end of the process. Judges nothing: the end-to-end tests check how the game
# ends, this only measures how soon.
#
#   tools/bench/lost_display.sh [build folder]
#
# The build folder (default build/test) holds the game and the tests' X11
# helper, built by tools/test.sh; the sanitizer build (build/sanitize) runs
# with the environment its end-to-end tests get, read from CTest.
# BENCH_ROUNDS sets the rounds of each case (5 by default).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(realpath "${1:-$root/build/test}")
rounds=${BENCH_ROUNDS:-5}

game=$build/cometfall
xtool=$build/tests/e2e/e2e_xtool
for program in "$game" "$xtool"; do
    if [[ ! -x "$program" ]]; then
        echo "lost_display.sh: no $program (build the tests first, e.g. with tools/test.sh)" >&2
        exit 1
    fi
done

# The environment CTest gives the lost-display test in this build (the
# sanitizer options and the GL driver's stand-in), one VAR=value a line.
while IFS= read -r assignment; do
    export "${assignment?}"
done < <(ctest --test-dir "$build" -N -V -R '^e2e_lost_display$' |
    sed -n '/Environment variables:/,/Labels:/{s/^[0-9]*: *//; /^[A-Z_][A-Z0-9_]*=/p}')

# shellcheck source-path=SCRIPTDIR/../.. source=tests/e2e/lib.sh
source "$root/tests/e2e/lib.sh"
e2e_init "$game" "$xtool" "$root/assets"
# shellcheck source-path=SCRIPTDIR/../.. source=tests/e2e/display_loss.sh
source "$root/tests/e2e/display_loss.sh"
display_loss_init
# Look for the game's end often: the times are the figures here.
e2e_poll=0.01
# A game still running end_limit seconds (lib.sh) after the loss or the close
# is stopped, and the round counted apart.

# The median of the numbers given (the upper one of an even count).
median() {
    local sorted
    mapfile -t sorted < <(printf '%s\n' "$@" | sort -n)
    echo "${sorted[$((${#sorted[@]} / 2))]}"
}

# Prints one case's line from the times in the array times and the count of
# rounds that did not end in time.
report() {
    local line
    line=$(printf '%-30s' "$1")
    if ((${#times[@]} > 0)); then
        line+=$(printf 'median %5d ms   (%s)' "$(median "${times[@]}")" "${times[*]}")
        all_times+=("${times[@]}")
    fi
    ((late == 0)) || line+=", $late of $rounds still running after $end_limit s"
    echo "$line"
}

echo "$(basename "$game") in $build, $rounds rounds a case, times in ms"
all_times=()
for way in "${loss_ways[@]}"; do
    for moment in "${loss_moments[@]}"; do
        times=()
        late=0
        for ((round = 1; round <= rounds; round++)); do
            prepare_loss "$moment" "[$way, $moment, round $round]"
            lose_display_and_wait "$way" "$end_limit"
            if ((game_status == 124)); then
                late=$((late + 1))
            else
                times+=("$elapsed_ms")
            fi
        done
        report "lost: $way at $moment"
    done
done
if ((${#all_times[@]} > 0)); then
    printf '%-30smedian %5d ms, at most %d ms\n' "lost: all" "$(median "${all_times[@]}")" \
        "$(printf '%s\n' "${all_times[@]}" | sort -n | tail -n 1)"
fi

times=()
late=0
for ((round = 1; round <= rounds; round++)); do
    start_x
    open_game
    wait_ticks 30
    closed_at=$(now_ms)
    "$xtool_bin" close "$window_id" || fail "could not send the close request"
    wait_exit "$game_pid" "$end_limit"
    if ((exit_status == 124)); then
        late=$((late + 1))
    else
        times+=("$(($(now_ms) - closed_at))")
    fi
    game_pid=""
    stop_process "$xvfb_pid"
    xvfb_pid=""
done
report "close request in play"
game_dir=""
