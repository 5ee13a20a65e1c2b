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
wait_position "400:450" 20

# True once a comet has hit the ship where it is parked; fails when the game
# has ended.
hit_at_parking() {
    grep -A 1 -x '400:450' "$game_dir/stdout" | grep -q -x col && return 0
    running "$game_pid" || fail "the game ended by itself"
    return 1
}

# The first hit after the ship got there.
started=$SECONDS
wait_until 60 "no comet hit the ship at (400, 450)" hit_at_parking
note "first hit at 400:450 after $((SECONDS - started)) s"
# Play on for 360 ticks (six seconds) so that more hits can follow.
wait_ticks 360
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
