#!/usr/bin/env bash
# The game opens an 800 x 600 window with the default title, keeps running, and
# ends with status 0 and a silent stderr when the window is asked to close.
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh"
e2e_init "$1" "$2" "$3"

start_x
open_game
note "window $window_id: ${window_w}x${window_h} at ($window_x, $window_y)"
[[ "$window_w" -eq 800 && "$window_h" -eq 600 ]] ||
    fail "the window is ${window_w}x${window_h}, not 800x600"
# The game sets no title of its own: Allegro names the window after the program.
title=$(xdotool getwindowname "$window_id") || fail "could not read the window title"
[[ "$title" == "$(basename "$game_bin")" ]] || fail "the window is titled \"$title\""

# Still there a second of ticks later (wait_ticks fails when the game ends or
# its trace stalls).
wait_ticks 60

close_game_cleanly
note "closed with status 0"
