#!/usr/bin/env bash
# Mouse buttons in every weapon mode, held fire, the slow-comet switch and the
# wheel: the game keeps running and tracing, and still closes cleanly.
#
# X numbers the middle button 2 and the right one 3; Allegro numbers them the
# other way round. So X button 3 is the game's button 2 (next weapon mode) and
# X button 2 is the game's button 3 (slow comets).
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh"
e2e_init "$1" "$2" "$3"

fire=1
next_weapon=3
slow_comets=2

start_x
open_game
move_pointer 400 500
wait_position "400:500" 20

click() { xdotool click --repeat "$2" --delay 30 "$1"; }

# Single shots in mode 0, more than the five slots it may use.
click $fire 8
# Through the four modes and back to 0, holding the fire button in each for
# 24 ticks so that the held-button fire runs in modes 1 to 3, with the pointer
# moving meanwhile; one mode change happens while the button is held.
for mode in 0 1 2 3; do
    xdotool mousedown $fire
    move_pointer $((300 + 50 * mode)) 400
    wait_ticks 24
    [[ $mode -ne 1 ]] || click $next_weapon 1
    xdotool mouseup $fire
    click $fire 3
    [[ $mode -eq 1 ]] || click $next_weapon 1
    note "weapon mode $mode played"
done
# Slow comets on, a second of play (60 ticks), then off again.
click $slow_comets 1
wait_ticks 60
click $slow_comets 1
# The wheel (X buttons 4 and 5) and an extra button have no action of their own.
click 4 3
click 5 3
click 8 1
move_pointer 250 350
wait_position "250:350" 20

# Another second of ticks (wait_ticks fails when the game ends or stalls).
wait_ticks 60
note "still ticking after the clicks"

close_game_cleanly
