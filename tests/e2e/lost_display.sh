#!/usr/bin/env bash
# When the connection to the X server is lost, the game ends by itself within
# one second, not by a signal, with status 1 and exactly one line on stderr.
# The connection is lost in the three ways a player meets it: the server drops
# the game (xkill, a desktop's Force Quit: xdotool windowkill does the same
# XKillClient), the server ends (SIGTERM: a logout, a closed remote session)
# and the server dies (SIGKILL: a crash). Each way hits three moments: just
# after the window appears, while start-up goes on and the first ticks queue;
# in play, with the pointer moving; and in shutdown, right after a close
# request, where a game that was already done may also end as a close does
# (status 0, nothing on stderr).
# Which thread notices the loss first is a race, so every case runs several
# rounds (LOST_DISPLAY_ROUNDS, 3 by default), each on an X server of its own.
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh"
e2e_init "$1" "$2" "$3"

rounds=${LOST_DISPLAY_ROUNDS:-3}
# From just before the command that ends the connection (so its own start-up
# counts too) to the end of the process.
limit_ms=1000
give_up_ms=5000
lost_line="Lost the connection to the display!"
# The GL driver may write lines of its own as the connection goes, at any of
# these moments (tests/e2e/driver_lines.sh names the ones allowed); the game's
# own words must still be exactly its one line, last.

mover_pid=""
stop_mover() {
    [[ -n "$mover_pid" ]] || return 0
    kill "$mover_pid" 2>/dev/null || true
    wait "$mover_pid" 2>/dev/null || true
    mover_pid=""
}
trap 'stop_mover; cleanup' EXIT

# Moves the pointer over the window, again and again, until X refuses.
start_mover() {
    (
        while xdotool mousemove --window "$window_id" $((RANDOM % 800)) $((RANDOM % 600)) \
            >/dev/null 2>&1; do
            sleep 0.02
        done
    ) &
    mover_pid=$!
}

# Waits until the pointer has moved the ship away from where it starts.
wait_moved() {
    local deadline=$((SECONDS + 30))
    until grep -q -v -x -e '20:300' -e col "$game_dir/stdout"; do
        running "$game_pid" || fail "$1 the game ended before the pointer moved the ship"
        ((SECONDS < deadline)) || fail "$1 the pointer did not move the ship within 30 s"
        sleep 0.05
    done
}

now_ms() {
    local now=${EPOCHREALTIME//[!0-9]/} # whatever the locale's decimal mark
    echo $((now / 1000))
}

# Ends the game's X connection the given way.
lose_display() {
    case $1 in
    windowkill) xdotool windowkill "$window_id" 2>/dev/null || true ;;
    server-term) kill -TERM "$xvfb_pid" ;;
    server-kill) kill -KILL "$xvfb_pid" ;;
    esac
}

# Waits for the game to end after the loss; sets game_status and elapsed_ms.
# A game that is still there after give_up_ms is killed (status 124).
wait_end_after() {
    local lost_at=$1
    game_status=124
    while running "$game_pid"; do
        if (($(now_ms) - lost_at >= give_up_ms)); then
            stop_process "$game_pid"
            game_pid=""
            elapsed_ms=$give_up_ms
            return
        fi
        sleep 0.01
    done
    elapsed_ms=$(($(now_ms) - lost_at))
    game_status=0
    wait "$game_pid" || game_status=$?
    game_pid=""
}

# The median of the numbers given.
median() {
    local sorted
    mapfile -t sorted < <(printf '%s\n' "$@" | sort -n)
    echo "${sorted[$((${#sorted[@]} / 2))]}"
}

# One round: a fresh X server and game, the loss at the given moment, then the
# checks. Appends the time to the end to the named array.
run_round() {
    local way=$1 moment=$2 label="[$1, $2, round $3]" lost_at
    start_x
    start_game "$(make_game_dir bg2.png comet2.png ship3.png)"
    case $moment in
    start)
        # The window exists before the mouse and the timer are set up.
        window_id=$("$xtool_bin" wait-window "$game_pid" 30 | cut -d ' ' -f 1) ||
            fail "$label the game showed no window within 30 s"
        ;;
    play)
        wait_window
        start_mover
        wait_moved "$label"
        ;;
    shutdown)
        wait_window
        "$xtool_bin" close "$window_id" || fail "$label could not send the close request"
        ;;
    esac
    lost_at=$(now_ms)
    # Without bash's note that it saw the X server die by SIGKILL.
    {
        lose_display "$way"
        wait_end_after "$lost_at"
        stop_mover
        [[ $way == windowkill ]] || stop_process "$xvfb_pid"
    } 2>/dev/null
    ((game_status != 124)) || fail "$label the game still ran ${give_up_ms} ms after the loss"
    ((game_status < 128)) || fail "$label the game was ended by signal $((game_status - 128))"
    if [[ $moment == shutdown && $game_status -eq 0 ]]; then
        # Done before the loss reached it: a close's clean end.
        expect_no_own_words "$game_dir/stderr" "$label status 0 but stderr"
        clean_ends=$((clean_ends + 1))
    else
        ((game_status == 1)) || fail "$label the game exited with status $game_status, expected 1"
        expect_own_line "$game_dir/stderr" "$lost_line" \
            "$label stderr is not exactly the one line \"$lost_line\", last, beside allowed driver lines"
    fi
    ((elapsed_ms <= limit_ms)) ||
        fail "$label the game ended ${elapsed_ms} ms after the loss, over ${limit_ms} ms"
    stop_process "$xvfb_pid"
    xvfb_pid=""
    times+=("$elapsed_ms")
}

all_times=()
for way in windowkill server-term server-kill; do
    for moment in start play shutdown; do
        times=()
        clean_ends=0
        driver_lines_before=$(driver_lines_seen)
        for ((round = 1; round <= rounds; round++)); do
            run_round "$way" "$moment" "$round"
        done
        all_times+=("${times[@]}")
        summary="$way at $moment: ended in ${times[*]} ms (median $(median "${times[@]}"))"
        if [[ $moment == shutdown ]]; then
            summary+=", $clean_ends of $rounds already done (status 0)"
        fi
        driver_lines=$(($(driver_lines_seen) - driver_lines_before))
        if ((driver_lines > 0)); then
            summary+=", $driver_lines allowed driver lines on stderr"
        fi
        note "$summary"
    done
done
game_dir=""
note "all $((${#all_times[@]})) rounds: median $(median "${all_times[@]}") ms, at most $(
    printf '%s\n' "${all_times[@]}" | sort -n | tail -n 1
) ms"
