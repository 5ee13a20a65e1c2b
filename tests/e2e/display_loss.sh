# shellcheck shell=bash disable=SC2154,SC2034 # lib.sh gives game_dir and the rest; the scripts that source this read what it sets
# The rounds in which the game loses its X connection, shared by the test
# (lost_display.sh), which checks how the game ends, and the benchmark
# (tools/bench/lost_display.sh), which times it. Sourced after lib.sh and
# e2e_init; display_loss_init adds the pointer mover to the trap.
#
# The connection is lost in the three ways a player meets it: the server drops
# the game (xkill, a desktop's Force Quit: xdotool windowkill does the same
# XKillClient), the server ends (SIGTERM: a logout, a closed remote session)
# and the server dies (SIGKILL: a crash). Each way hits three moments: just
# after the window appears, while start-up goes on and the first ticks queue;
# in play, with the pointer moving; and in shutdown, right after a close
# request.

loss_ways=(windowkill server-term server-kill)
loss_moments=(start play shutdown)

mover_pid=""

display_loss_init() {
    trap 'stop_mover; cleanup' EXIT
}

stop_mover() {
    [[ -n "$mover_pid" ]] || return 0
    kill "$mover_pid" 2>/dev/null || true
    wait "$mover_pid" 2>/dev/null || true
    mover_pid=""
}

# Moves the pointer over the window, again and again, until X refuses. The
# pause only paces the moves; nothing waits for it.
start_mover() {
    (
        while xdotool mousemove --window "$window_id" $((RANDOM % 800)) $((RANDOM % 600)) \
            >/dev/null 2>&1; do
            sleep 0.02
        done
    ) &
    mover_pid=$!
}

# True once the pointer has moved the ship away from where it starts; fails
# when the game ended first. $1 labels the failure.
ship_moved() {
    grep -q -v -x -e '20:300' -e col "$game_dir/stdout" && return 0
    running "$game_pid" || fail "$1 the game ended before the pointer moved the ship"
    return 1
}

# Milliseconds since the epoch.
now_ms() {
    local now=${EPOCHREALTIME//[!0-9]/} # whatever the locale's decimal mark
    echo $((now / 1000))
}

# Starts an X server of its own and the game on it, and brings the game to the
# moment $1 (start, play or shutdown); $2 labels failures. Sets window_id.
prepare_loss() {
    local moment=$1 label=$2
    start_x
    start_game "$(make_game_dir "${game_images[@]}")"
    case $moment in
    start)
        # The window exists before the mouse and the timer are set up.
        window_id=$("$xtool_bin" wait-window "$game_pid" 30 | cut -d ' ' -f 1) ||
            fail "$label the game showed no window within 30 s"
        ;;
    play)
        wait_window
        start_mover
        wait_until 30 "$label the pointer did not move the ship" ship_moved "$label"
        ;;
    shutdown)
        wait_window
        "$xtool_bin" close "$window_id" || fail "$label could not send the close request"
        ;;
    esac
}

# Ends the game's X connection the way $1, then waits at most $2 seconds for
# the game to end. Sets game_status (124 when it still ran, and was then
# stopped) and elapsed_ms, from just before the command that ends the
# connection (so its own start-up counts too) to the end of the process, as
# closely as the polling sees it. Ends the X server and the mover.
lose_display_and_wait() {
    local way=$1 limit=$2 lost_at
    lost_at=$(now_ms)
    # Without bash's note that it saw the X server die by SIGKILL.
    {
        case $way in
        windowkill) xdotool windowkill "$window_id" 2>/dev/null || true ;;
        server-term) kill -TERM "$xvfb_pid" ;;
        server-kill) kill -KILL "$xvfb_pid" ;;
        esac
        wait_exit "$game_pid" "$limit"
        elapsed_ms=$(($(now_ms) - lost_at))
        game_status=$exit_status
        game_pid=""
        stop_mover
        stop_process "$xvfb_pid"
        xvfb_pid=""
    } 2>/dev/null
}
