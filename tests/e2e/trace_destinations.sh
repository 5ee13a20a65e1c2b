#!/usr/bin/env bash
# Wherever standard output leads, play goes on: a reader that goes away
# (`cometfall | head -n 1`), a closed standard output (`cometfall >&-`), a full
# device (`cometfall >/dev/full`), and all three standard descriptors closed.
# In each the window stays, its frames keep changing (the sky scrolls on every
# tick), and a close request ends the game with status 0 and a silent stderr.
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh"
e2e_init "$1" "$2" "$3"

# Where the running game's descriptor $1 leads.
descriptor_target() {
    readlink "/proc/$game_pid/fd/$1" || fail "the game has no descriptor $1"
}

start_x

# --- The reader goes away -------------------------------------------------------
# A real pipeline into head. The game is the pipeline's first command, so a
# subshell notes its pid and, once it ends, its exit status.
game_dir=$(make_game_dir "${game_images[@]}")
pipe_game_into_head
[[ "$(cat "$game_dir/head.out")" == "20:300" ]] ||
    fail "head read \"$(cat "$game_dir/head.out")\", expected 20:300"
expect_play_goes_on
note "| head -n 1: head has gone, the game plays on"
close_piped_game
note "| head -n 1: closed with status 0, nothing on stderr"

# --- Standard output closed, and a full device -----------------------------------
# Case name | redirection of the game's standard output | where descriptor 1
# must lead while it runs.
cases=(
    "stdout closed|>&-|/dev/null"
    "stdout on /dev/full|>/dev/full|/dev/full"
)
for case in "${cases[@]}"; do
    IFS='|' read -r name redirection target <<<"$case"
    game_dir=$(make_game_dir "${game_images[@]}")
    case $redirection in
        '>&-') (cd "$game_dir" && exec "$game_bin" >&-) 2>"$game_dir/stderr" & ;;
        '>/dev/full') (cd "$game_dir" && exec "$game_bin" >/dev/full) 2>"$game_dir/stderr" & ;;
    esac
    game_pid=$!
    wait_window_only
    [[ "$(descriptor_target 1)" == "$target" ]] ||
        fail "[$name] standard output leads to $(descriptor_target 1), expected $target"
    expect_play_goes_on
    note "$name: stdout is $target, the game plays on"
    close_game_cleanly
    note "$name: closed with status 0, nothing on stderr"
done

# --- All three standard descriptors closed ----------------------------------------
# Nothing can show what the game writes here, but every descriptor must lead
# to /dev/null rather than to a file the libraries opened.
game_dir=$(make_game_dir "${game_images[@]}")
(cd "$game_dir" && exec "$game_bin" <&- >&- 2>&-) &
game_pid=$!
wait_window_only
for fd in 0 1 2; do
    [[ "$(descriptor_target $fd)" == /dev/null ]] ||
        fail "[all closed] descriptor $fd leads to $(descriptor_target $fd), expected /dev/null"
done
expect_play_goes_on
"$xtool_bin" close "$window_id" || fail "could not send the close request"
wait_game_exit "$end_limit"
[[ $game_status -eq 0 ]] || fail "[all closed] the game ended with status $game_status"
note "all three closed: each is /dev/null, the game played on and closed with status 0"
