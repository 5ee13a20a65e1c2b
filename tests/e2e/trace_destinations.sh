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

# Waits for the game's window; sets window_id. Unlike wait_window it needs no
# trace, which none of these cases can read.
wait_window_only() {
    local geometry
    geometry=$("$xtool_bin" wait-window "$game_pid" 30) ||
        fail "the game showed no window within 30 s"
    read -r window_id _ <<<"$geometry"
}

# Play goes on: the game still runs, its window is still there, and three
# screenshots in a row, a quarter of a second apart, each differ from the one
# before (within 20 s, so that start-up may take its time).
expect_play_goes_on() {
    local shots=0 changes=0 deadline=$((SECONDS + 20))
    "$xtool_bin" screenshot "$window_id" "$game_dir/shot0.png" ||
        fail "no screenshot of the window"
    while ((changes < 3)); do
        running "$game_pid" || fail "the game ended by itself"
        ((SECONDS < deadline)) || fail "the window did not keep changing within 20 s"
        sleep 0.25
        shots=$((shots + 1))
        "$xtool_bin" screenshot "$window_id" "$game_dir/shot$shots.png" ||
            fail "the window is gone"
        if cmp -s "$game_dir/shot$((shots - 1)).png" "$game_dir/shot$shots.png"; then
            changes=0
        else
            changes=$((changes + 1))
        fi
    done
}

# Where the running game's descriptor $1 leads.
descriptor_target() {
    readlink "/proc/$game_pid/fd/$1" || fail "the game has no descriptor $1"
}

start_x

# --- The reader goes away -------------------------------------------------------
# A real pipeline into head. The game is the pipeline's first command, so a
# subshell notes its pid and, once it ends, its exit status.
game_dir=$(make_game_dir bg2.png comet2.png ship3.png)
{
    (cd "$game_dir" && exec "$game_bin") 2>"$game_dir/stderr" &
    echo $! >"$game_dir/pid"
    status=0
    wait $! || status=$?
    echo "$status" >"$game_dir/status"
} | head -n 1 >"$game_dir/head.out" &
reader_pid=$!
deadline=$((SECONDS + 10))
until [[ -s "$game_dir/pid" ]]; do
    ((SECONDS < deadline)) || fail "the pipeline did not start"
    sleep 0.05
done
game_pid=$(cat "$game_dir/pid")
wait_window_only
# head exits after its one line; the game must outlive it.
deadline=$((SECONDS + 30))
while running "$reader_pid"; do
    ((SECONDS < deadline)) || fail "head did not get its line within 30 s"
    sleep 0.05
done
[[ "$(cat "$game_dir/head.out")" == "20:300" ]] ||
    fail "head read \"$(cat "$game_dir/head.out")\", expected 20:300"
expect_play_goes_on
note "| head -n 1: head has gone, the game plays on"
"$xtool_bin" close "$window_id" || fail "could not send the close request"
# The game is not a child of this shell: wait for its pid to go, then for the
# status its subshell wrote.
deadline=$((SECONDS + 20))
while running "$game_pid" || [[ ! -s "$game_dir/status" ]]; do
    ((SECONDS < deadline)) || fail "the game did not end within 20 s of the close request"
    sleep 0.05
done
game_pid=""
wait "$reader_pid" || true # the whole pipeline, now that both ends are gone
[[ "$(cat "$game_dir/status")" == 0 ]] ||
    fail "the game ended with status $(cat "$game_dir/status") after a close request"
expect_no_own_words "$game_dir/stderr" "the game wrote to stderr"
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
    game_dir=$(make_game_dir bg2.png comet2.png ship3.png)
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
game_dir=$(make_game_dir bg2.png comet2.png ship3.png)
(cd "$game_dir" && exec "$game_bin" <&- >&- 2>&-) &
game_pid=$!
wait_window_only
for fd in 0 1 2; do
    [[ "$(descriptor_target $fd)" == /dev/null ]] ||
        fail "[all closed] descriptor $fd leads to $(descriptor_target $fd), expected /dev/null"
done
expect_play_goes_on
"$xtool_bin" close "$window_id" || fail "could not send the close request"
wait_game_exit 20
[[ $game_status -eq 0 ]] || fail "[all closed] the game ended with status $game_status"
note "all three closed: each is /dev/null, the game played on and closed with status 0"
