#!/usr/bin/env bash
# With the ship parked where comets fall, comets hit it: each hit writes "col"
# right after that tick's position line, and after a hit the ship cannot be hit
# again for 120 loop passes.
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh"
e2e_init "$1" "$2" "$3"

start_x
open_game
move_pointer 400 450
wait_position "400:450" 10

# The first hit after the ship got there.
deadline=$((SECONDS + 40))
until grep -A 1 -x '400:450' "$game_dir/stdout" | grep -q -x col; do
    running "$game_pid" || fail "the game ended by itself"
    ((SECONDS < deadline)) || fail "no comet hit the ship at (400, 450) within 40 s"
    sleep 0.2
done
note "first hit at 400:450 after $((SECONDS - deadline + 40)) s"
# Play on a little so that more hits can follow.
sleep 6
close_game_cleanly

# A hit line always comes right after a position line, never first and never
# twice in a row; between two hits lie the 120 passes of the post-hit period,
# which without other input are about as many ticks.
awk '
    $0 == "col" {
        if (NR == 1 || previous == "col") { print "line " NR ": col not after a position"; bad = 1; exit }
        if (hits > 0 && ticks < 100) { print "line " NR ": hit only " ticks " ticks after the one before"; bad = 1; exit }
        hits++; ticks = 0
    }
    $0 != "col" { ticks++ }
    { previous = $0 }
    END {
        if (bad) exit 1
        print "  " hits " hits in " NR " lines"
    }' "$game_dir/stdout" || fail "the hits in the trace are out of order"
