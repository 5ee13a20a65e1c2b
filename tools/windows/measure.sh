#!/usr/bin/env bash
# Figures for the Windows build against the Linux one, in the same run, on
# the same Xvfb, interleaved so that the machine's other load falls on all:
#   tools/windows/measure.sh [ROUNDS]     (after tools/windows/test.sh)
# - start to visible window: from starting the program to its window being
#   mapped (the X11 helper polls every 50 ms), median of ROUNDS (5);
# - CPU in play: the game's process (all its threads) over 600 ticks of play
#   with the pointer in the window, and under Wine also the wineserver's, as
#   percent of one core, median of ROUNDS;
# - close: from the close request (as a window manager sends it) to the
#   process gone, median of ROUNDS. The tests only ask that it end, with 0,
#   within a generous deadline; this is how long it takes.
# The Linux game is build/windows/linux/cometfall; the Windows one is the
# zip's, under Wine with Direct3D and with OpenGL, in the tests' Wine prefix.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
rounds=${1:-5}
linux_game="$root/build/windows/linux/cometfall"
xtool="$root/build/windows/linux/tests/e2e/e2e_xtool"
exe=$(find "$root/build/windows/test/unzipped" -name cometfall.exe | head -n 1)
[[ -x "$linux_game" && -x "$xtool" && -n "$exe" ]] || {
    echo "run tools/windows/test.sh first" >&2
    exit 1
}
# shellcheck source-path=SCRIPTDIR source=../../tests/e2e/lib.sh
source "$root/tests/e2e/lib.sh"
e2e_init "" "$xtool" "$root/assets"
# shellcheck source-path=SCRIPTDIR source=wine.sh
source "$root/tools/windows/wine.sh"
wine_environment "$root/build/windows/test/wine"
trap 'cleanup; wineserver -k 2>/dev/null || true' EXIT

ticks_per_second=$(getconf CLK_TCK)

# The wineserver of this run's prefix (Debian names its program wineserver64;
# it inherits the prefix from the first Wine process it served).
prefix_wineserver() {
    local pid environment
    for pid in $(pgrep wineserver || true); do
        environment=$(tr '\0' '\n' 2>/dev/null <"/proc/$pid/environ" || true)
        if grep -qxF "WINEPREFIX=$WINEPREFIX" <<<"$environment"; then
            echo "$pid"
            return
        fi
    done
}

median() {
    sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}

# Starts the variant ($1: linux, direct3d, opengl) in a fresh folder.
start_variant() {
    local dir
    dir=$(make_game_dir "${game_images[@]}")
    if [[ $1 == linux ]]; then
        game_bin=$linux_game
    else
        cp "$exe" "$dir/"
        [[ $1 != opengl ]] || printf '[graphics]\ndriver=opengl\n' >"$dir/allegro5.cfg"
        game_bin="$scratch/wine-game"
        printf '#!/bin/sh\nexec wine ./cometfall.exe\n' >"$game_bin"
        chmod +x "$game_bin"
    fi
    start_game "$dir"
}

# True once the trace has at least $1 position lines: the game's own ticks.
ticks_reached() { (($(position_count) >= $1)); }

# One round of one variant: prints "<ms to window> <game CPU %> <wineserver
# CPU %> <ms to close>". The CPU is measured over 600 of the game's ticks
# (10 s when it keeps time), after 120 ticks of start-up and play; the close
# from the close request to the process gone.
one_round() {
    local variant=$1 started shown game_before game_after server server_before=0 server_after=0
    local from to asked
    started=$(date +%s%N)
    start_variant "$variant"
    read -r window_id _ < <("$xtool_bin" wait-window "$game_pid" 60) || fail "no window"
    shown=$(date +%s%N)
    wait_window
    move_pointer 400 450
    wait_until 60 "no 120 ticks of play" ticks_reached 120
    server=$(prefix_wineserver)
    from=$(date +%s%N)
    game_before=$(cpu_ticks "$game_pid")
    [[ -z "$server" ]] || server_before=$(cpu_ticks "$server")
    wait_until 120 "no 600 ticks of play" ticks_reached $(($(position_count) + 600))
    game_after=$(cpu_ticks "$game_pid")
    [[ -z "$server" ]] || server_after=$(cpu_ticks "$server")
    to=$(date +%s%N)
    asked=$(date +%s%N)
    close_game_cleanly
    awk -v ms=$(((shown - started) / 1000000)) -v game=$((game_after - game_before)) \
        -v server=$((server_after - server_before)) -v hz="$ticks_per_second" \
        -v seconds="$(((to - from) / 1000000))e-3" -v closing=$((($(date +%s%N) - asked) / 1000000)) \
        'BEGIN { printf "%d %.1f %.1f %d\n", ms, game * 100 / hz / seconds, server * 100 / hz / seconds, closing }'
}

start_x
# Wine's own processes (wineserver, services) up before the first round.
wine cmd /c exit >/dev/null 2>&1 || true
declare -A results
for ((round = 1; round <= rounds; round++)); do
    for variant in linux direct3d opengl; do
        results[$variant]+="$(one_round "$variant")"$'\n'
    done
done
printf '%-9s %12s %11s %17s %11s\n' variant "window (ms)" "game CPU %" "wineserver CPU %" "close (ms)"
for variant in linux direct3d opengl; do
    printf '%-9s %12s %11s %17s %11s\n' "$variant" \
        "$(awk 'NF { print $1 }' <<<"${results[$variant]}" | median)" \
        "$(awk 'NF { print $2 }' <<<"${results[$variant]}" | median)" \
        "$(awk 'NF { print $3 }' <<<"${results[$variant]}" | median)" \
        "$(awk 'NF { print $4 }' <<<"${results[$variant]}" | median)"
done
