# shellcheck shell=bash disable=SC2154 # lib.sh gives window_id, xtool_bin and the rest
# What the tests of a resized window share (resize.sh here, and the Windows
# game's under Wine, tools/windows/e2e.sh): where the board lies, whether the
# game shows it there, and where the pointer lands. Sourced after lib.sh, with
# the game's window found (window_id).

# Fails unless the window's size hints let it grow past 800 x 600.
expect_resizable() {
    local min_w min_h max_w max_h
    read -r min_w min_h max_w max_h <<<"$("$xtool_bin" size-hints "$window_id")"
    note "size hints: smallest ${min_w}x${min_h}, largest ${max_w}x${max_h} (0: none)"
    (((max_w == 0 || max_w > 800) && (max_h == 0 || max_h > 600))) ||
        fail "the size hints hold the window at ${max_w}x${max_h}"
}

# The board in a window of $1 x $2: board_x, board_y, board_w, board_h, the
# largest 4 : 3 rectangle that fits, centred.
fit_board() {
    if (($1 * 600 <= $2 * 800)); then
        board_w=$1 board_h=$(($1 * 600 / 800))
    else
        board_w=$(($2 * 800 / 600)) board_h=$2
    fi
    board_x=$((($1 - board_w) / 2)) board_y=$((($2 - board_h) / 2))
}

# Pixels of the rectangle x y w h of the game's drawing that are not black.
lit() { "$xtool_bin" lit "$window_id" $((client_x + $1)) $((client_y + $2)) "$3" "$4"; }

# True when the game's drawing (the window, or under Wine its client area:
# lib.sh's find_client_area) is $1 x $2; sets window_w and window_h.
window_is() {
    local geometry
    geometry=$("$xtool_bin" geometry "$window_id") || fail "the game's window is gone"
    # shellcheck disable=SC2034 # window_x and window_y: find_client_area's
    read -r _ window_w window_h window_x window_y <<<"$geometry"
    find_client_area || return 1
    ((window_w == $1 && window_h == $2))
}

# True when the window is wider than $1 or taller than $2; sets window_w and
# window_h.
window_outgrew() {
    window_is 0 0 || ((window_w > $1 || window_h > $2))
}

# True once the game shows the board at its fit in a window of $1 x $2: its
# four corners drawn, every bar black.
board_shown() {
    running "$game_pid" || fail "the game ended by itself"
    fit_board "$1" "$2"
    local corner=8 right=$((board_x + board_w - 8)) bottom=$((board_y + board_h - 8))
    local x y
    for x in "$board_x" "$right"; do
        for y in "$board_y" "$bottom"; do
            (($(lit "$x" "$y" "$corner" "$corner") > 0)) || return 1
        done
    done
    bars_black "$1" "$2"
}

# True when every bar of a window of $1 x $2 is black (board_x and the rest
# set by fit_board).
bars_black() {
    local after_x=$((board_x + board_w)) after_y=$((board_y + board_h))
    if ((board_x > 0)); then
        (($(lit 0 0 "$board_x" "$2") == 0)) || return 1
        (($(lit "$after_x" 0 $(($1 - after_x)) "$2") == 0)) || return 1
    fi
    if ((board_y > 0)); then
        (($(lit 0 0 "$1" "$board_y") == 0)) || return 1
        (($(lit 0 "$after_y" "$1" $(($2 - after_y))) == 0)) || return 1
    fi
    return 0
}

# Waits for the window to be $1 x $2 and for the game to show the board
# there. The window manager's own size is asked for by the caller.
expect_board_at() {
    wait_until 30 "the window did not become $1x$2" window_is "$1" "$2"
    wait_until 30 "the game did not show the board at its fit in $1x$2" board_shown "$1" "$2"
}

# Moves the pointer to each point of the window's drawing of the table "x y
# expected-trace" and waits for the trace to show the game pixel expected.
# The window reports a motion only when the pointer's place in it changes:
# after a resize, a pointer resting where it was reports nothing, though
# another game pixel lies under it now. So each point is reached from its
# neighbour, by a motion the game is told of.
expect_pointer() {
    local x y expected
    while read -r x y expected; do
        [[ -n "$x" ]] || continue
        move_pointer $((x ^ 1)) "$y"
        move_pointer "$x" "$y"
        wait_position "$expected" 20
    done
}


# The pointer's table (for expect_pointer) of the window sizes both
# desktops' resize cases take: at 1600 x 1200 each game pixel is 2 x 2 window
# pixels; at 1600 x 1000 the board is 1333 x 1000 at x = 133, with bars at
# the sides that count as its edges; at 800 x 600 it maps one to one.
pointer_table() {
    case $1 in
    1600x1200)
        printf '%s\n' "0 0 0:0" "1599 1199 799:599" "801 601 400:300" "247 915 123:457"
        ;;
    1600x1000)
        printf '%s\n' "133 0 0:0" "1465 999 799:599" "799 500 399:300" "50 500 0:300" \
            "1550 200 799:120"
        ;;
    800x600) printf '%s\n' "400 500 400:500" "0 0 0:0" "799 599 799:599" ;;
    *) fail "no pointer table for $1" ;;
    esac
}

# The buttons, as in clicks.sh (X button 3 is the game's button 2, the next
# weapon mode; X button 2 its button 3, slow comets), with the pointer at
# window point $1 $2, game pixel $3: the game plays on and the ship stays
# where the pointer put it.
expect_buttons_keep_play() {
    move_pointer "$1" "$2"
    wait_position "$3" 20
    xdotool click --repeat 3 --delay 30 1
    xdotool mousedown 1
    xdotool click 3
    wait_ticks 30
    xdotool mouseup 1
    xdotool click 2
    wait_ticks 30
    xdotool click 2
    xdotool click --repeat 3 --delay 30 3
    wait_ticks 30
    [[ "$(last_position)" == "$3" ]] || fail "the ship left $3 after the clicks: $(last_position)"
}
