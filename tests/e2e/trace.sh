#!/usr/bin/env bash
# The trace on stdout: one "x:y" line per tick, at (20, 300) until the pointer
# first moves, then exactly where the pointer is; about 60 lines a second.
# Time here is counted in ticks, by the trace's own lines; the wall clock only
# gauges the rate, over ten seconds of ticks, so that a busy second or two on
# a loaded machine does not decide it.
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh"
e2e_init "$1" "$2" "$3"

position='^-?[0-9]+:-?[0-9]+$'

# Every line is a position or "col", and a "col" always follows a position.
check_trace_shape() {
    awk -v pattern="$position" '
        $0 == "col" { if (NR == 1 || previous == "col") { print "line " NR ": col not after a position"; exit 1 } }
        $0 != "col" && $0 !~ pattern { print "line " NR ": unexpected \"" $0 "\""; exit 1 }
        { previous = $0 }' "$game_dir/stdout" || fail "malformed trace"
}

# Seconds since the epoch, with microseconds.
now() { echo "$EPOCHREALTIME"; }

start_x
launched=$(now)
open_game

# Before any pointer motion the ship stays where it starts, for two seconds of
# ticks.
wait_ticks 120
check_trace_shape
if grep -v -x -e '20:300' -e col "$game_dir/stdout" | head -n 1 | grep -q .; then
    fail "before the pointer moved the trace left 20:300: $(grep -v -x -e '20:300' -e col "$game_dir/stdout" | head -n 1)"
fi
note "20:300 until the pointer moves"

# One line per tick: over ten seconds of ticks (600 lines) at least 30 a
# second even on a busy machine, and never more than the 60 Hz timer can have
# produced since launch.
count0=$(position_count)
time0=$(now)
wait_ticks 600 120
count1=$(position_count)
time1=$(now)
read -r rate ceiling < <(awk -v n0="$count0" -v n1="$count1" -v t0="$time0" -v t1="$time1" \
    -v start="$launched" 'BEGIN { printf "%.1f %d\n", (n1 - n0) / (t1 - t0), 60 * (t1 - start) + 5 }')
note "$((count1 - count0)) position lines in $(awk -v a="$time0" -v b="$time1" 'BEGIN { printf "%.2f", b - a }') s: $rate per second"
awk -v r="$rate" 'BEGIN { exit !(r >= 30) }' || fail "only $rate position lines per second"
((count1 <= ceiling)) || fail "$count1 position lines, more than one per tick allows ($ceiling)"

# The ship follows the pointer exactly, the window's edges included.
targets=("400 300" "123 457" "0 0" "799 599" "400 300")
for target in "${targets[@]}"; do
    read -r x y <<<"$target"
    move_pointer "$x" "$y"
    wait_position "$x:$y" 20
    note "pointer at ($x, $y) -> $x:$y"
done
# Nothing but these positions, in this order, with nothing in between.
expected=$(printf '%s\n' "20:300" "400:300" "123:457" "0:0" "799:599" "400:300")
actual=$(grep -E "$position" "$game_dir/stdout" | uniq)
[[ "$actual" == "$expected" ]] ||
    fail "positions in the trace: $(echo "$actual" | paste -sd ' '), expected $(echo "$expected" | paste -sd ' ')"
check_trace_shape

close_game_cleanly
