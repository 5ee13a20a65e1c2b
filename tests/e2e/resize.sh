#!/usr/bin/env bash
# The window under a real window manager (openbox) on a 2000 x 1600 screen.
# It opens at 800 x 600 with size hints that let it be resized; resized to
# 1600 x 1200, to 1600 x 1000 (bars at the sides) and made fullscreen (bars
# above and below), the board fills the largest 4 : 3 rectangle, the bars
# stay black, the pointer lands on the game pixel under it (over a bar, on
# the board's edge) and the buttons still act; maximised, the board fills
# the window manager's size as well; back at 800 x 600 the pointer
# maps as ever; the close after a resize ends the game with 0, and a lost
# display after a resize with its one line and 1.
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh"
e2e_init "$1" "$2" "$3"
# shellcheck source-path=SCRIPTDIR source=resizing.sh
source "$(dirname "$0")/resizing.sh"

screen_w=2000
screen_h=1600
start_x -screen 0 "${screen_w}x${screen_h}x24"
start_wm
open_game
[[ "$window_w" -eq 800 && "$window_h" -eq 600 ]] ||
    fail "the window opened at ${window_w}x${window_h}, not 800x600"
expect_resizable

xdotool windowsize "$window_id" 1600 1200
expect_board_at 1600 1200
# Twice the board: each game pixel is 2 x 2 window pixels.
expect_pointer < <(pointer_table 1600x1200)
note "1600x1200: the pointer lands on the game pixel under it"

# Wider than 4 : 3: the board is 1333 x 1000 at x = 133, with bars at the sides.
xdotool windowsize "$window_id" 1600 1000
expect_board_at 1600 1000
expect_pointer < <(pointer_table 1600x1000)
note "1600x1000: the board between two black bars, a bar counts as the board's edge"

expect_buttons_keep_play 799 500 "399:300"
bars_black 1600 1000 || fail "a bar is not black after the clicks"
note "1600x1000: buttons pressed and play goes on"

# Fullscreen by the window manager: the whole screen, 2000 x 1500 of board
# at y = 50, bars above and below.
"$xtool_bin" state "$window_id" on fullscreen || fail "could not ask for fullscreen"
expect_board_at "$screen_w" "$screen_h"
expect_pointer <<'TABLE'
0 50 0:0
1999 1549 799:599
1001 801 400:300
1000 10 400:0
1000 1590 400:599
TABLE
# Play goes on for a while, comets come and go above the board: still
# nothing past its edges.
wait_ticks 120
bars_black "$screen_w" "$screen_h" || fail "a bar is not black after two seconds of play"
note "fullscreen: the board at 4:3 between black bars, the pointer on it"
"$xtool_bin" state "$window_id" off fullscreen || fail "could not ask to leave fullscreen"
expect_board_at 1600 1000
note "left fullscreen: back to 1600x1000"

# Maximised: as large as the window manager makes it beside its decorations.
"$xtool_bin" state "$window_id" on maximised || fail "could not ask to maximise"
wait_until 30 "the window was not maximised" window_outgrew 1600 1000
expect_board_at "$window_w" "$window_h"
note "maximised to ${window_w}x${window_h}: the board at ${board_w}x${board_h}"
"$xtool_bin" state "$window_id" off maximised || fail "could not ask to leave the maximised state"
expect_board_at 1600 1000

# Back to the window's own size: the board fills it, and the pointer maps
# one to one again.
xdotool windowsize "$window_id" 800 600
expect_board_at 800 600
expect_pointer < <(pointer_table 800x600)
note "800x600: the pointer maps one to one again"

xdotool windowsize "$window_id" 1600 1200
expect_board_at 1600 1200
close_game_cleanly
note "closed at 1600x1200 with status 0"

# A lost display after a resize ends the game by itself, with its one line.
open_game
xdotool windowsize "$window_id" 1600 1000
expect_board_at 1600 1000
xdotool windowkill "$window_id"
wait_game_exit "$end_limit"
((game_status == 1)) || fail "after the window was killed the game ended with $game_status, not 1"
expect_own_line "$game_dir/stderr" "Lost the connection to the display!" \
    "stderr is not exactly the one line of a lost display, last, beside allowed driver lines"
note "killed at 1600x1000: status 1 and its one line"
